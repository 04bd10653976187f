/*
 * Holds views of string literals, which live for the whole run, so a result such as RestoreResult
 * can carry one without copying the text. Several of them state what did or did not happen to the
 * file, so the code that picks one must be at a point where that holds.
 */
#pragma once
// Every text the program shows in a message box, in one place.

#include <string_view>

namespace savedata::msg {

inline constexpr std::string_view Caption = "ZO･MAR for Windows Editor";
inline constexpr std::string_view AllocFailed = "作業領域の確保に失敗しました。";
inline constexpr std::string_view OpenFailed = "ファイルのオープンに失敗しました。";
inline constexpr std::string_view ReadFailed = "ファイルの読み込みに失敗しました。";
inline constexpr std::string_view WriteFailed = "ファイルの書き込みに失敗しました。";
inline constexpr std::string_view Written = "設定値をファイルに書き込みました。";
// Says that nothing was written, so it fits only a failure before the first byte of the save
// changes.
inline constexpr std::string_view BackupFailed =
    "バックアップを作成できなかったため、ファイルには書き込みませんでした。";
inline constexpr std::string_view VerifyFailed =
    "書き込んだ内容を確認できませんでした。書込前のファイルはバックアップに残っています。";
inline constexpr std::string_view ChangedSinceLoad =
    "ファイルが読込後に変更されています。上書きしますか？";

} // namespace savedata::msg

namespace savedata::msg {

// The history of a save (履歴) and putting one of its versions back.
inline constexpr std::string_view HistoryTitle = "履歴";
inline constexpr std::string_view NothingToShow =
    "表示する履歴がありません。先にファイルを読み込んでください。";
inline constexpr std::string_view NoBackupsYet =
    "このファイルのバックアップはまだありません。書込のたびに、書込前の版が残ります。";
inline constexpr std::string_view RestoreQuestion =
    "選んだ版に戻しますか？エディタで書き込んでいない変更は破棄されます。";
inline constexpr std::string_view Restored = "選んだ版に戻しました。";
inline constexpr std::string_view RestoreFailed = "選んだ版に戻せませんでした。";
// RestoreVersion gives this for a copy it cannot read, one below MinimumFileSize and one not held
// whole.
inline constexpr std::string_view VersionNotASave =
    "選んだ版はセーブファイルとして読み込めないため、戻せません。";
inline constexpr std::string_view VersionUnreadable = "この版は読み込めません。";
inline constexpr std::string_view FolderNotOpened = "バックアップのフォルダを開けませんでした。";
inline constexpr std::string_view OfferHistory =
    "このファイルには書込前のバックアップがあります。履歴を開いて、前の版に戻しますか？";

} // namespace savedata::msg
