#pragma once
// The texts the player must see, copied here once from the program's own words. The tests
// compare against these, never against the program's constants, so a wrong text shows.

#include <string_view>

namespace testing_support::texts {

inline constexpr std::string_view Caption = "ZO･MAR for Windows Editor";
inline constexpr std::string_view AllocFailed = "作業領域の確保に失敗しました。";
inline constexpr std::string_view OpenFailed = "ファイルのオープンに失敗しました。";
inline constexpr std::string_view ReadFailed = "ファイルの読み込みに失敗しました。";
inline constexpr std::string_view WriteFailed = "ファイルの書き込みに失敗しました。";
inline constexpr std::string_view Written = "設定値をファイルに書き込みました。";
inline constexpr std::string_view BackupFailed =
    "バックアップを作成できなかったため、ファイルには書き込みませんでした。";
inline constexpr std::string_view VerifyFailed =
    "書き込んだ内容を確認できませんでした。書込前のファイルはバックアップに残っています。";
inline constexpr std::string_view ChangedSinceLoad =
    "ファイルが読込後に変更されています。上書きしますか？";

} // namespace testing_support::texts

// 履歴 and putting a version back.
namespace testing_support::texts {

inline constexpr std::string_view NothingToShow =
    "表示する履歴がありません。先にファイルを読み込んでください。";
inline constexpr std::string_view RestoreQuestion =
    "選んだ版に戻しますか？エディタで書き込んでいない変更は破棄されます。";
inline constexpr std::string_view Restored = "選んだ版に戻しました。";
inline constexpr std::string_view VersionNotASave =
    "選んだ版はセーブファイルとして読み込めないため、戻せません。";
inline constexpr std::string_view FolderNotOpened = "バックアップのフォルダを開けませんでした。";
inline constexpr std::string_view NoSpace = "ディスクの空き容量が足りません。";
inline constexpr std::string_view TooLarge = "ファイルが大きすぎて戻せません。";
inline constexpr std::string_view PutBackQuestion =
    "書込が途中で終わり、ファイルには新旧の内容が混ざっています。書込前の状態に戻しますか？";
inline constexpr std::string_view PutBackDone = "ファイルを書込前の状態に戻しました。";

} // namespace testing_support::texts
