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

// The informative lines under a save's messages.
namespace savedata::msg {

inline constexpr std::string_view FileLabel = "ファイル：";
inline constexpr std::string_view ReasonLabel = "理由：";
inline constexpr std::string_view BackupLabel = "書込前の状態のバックアップ：";
// When the state before was the game's version, which the player chose to overwrite.
inline constexpr std::string_view GamesVersionLabel =
    "書込前の状態（ゲームが保存した版）のバックアップ：";
// When a restore from 履歴 replaced the file: the copy holds the file as it was before it.
inline constexpr std::string_view BeforeRestoreLabel = "戻す前の状態のバックアップ：";
// Under the confirmation, when the save was verified but old copies could not be tidied.
inline constexpr std::string_view PruneProblem = "古いバックアップを整理できませんでした：";
// At the start or a load, after records of unfinished saves that could not be trusted.
inline constexpr std::string_view RecordsDropped =
    "途中で終わった書込の記録に確かめられないものがあったため、その記録を破棄しました。ファイルには"
    "何も書き込んでいません。";
inline constexpr std::string_view PutBackQuestion =
    "書込が途中で終わり、ファイルには新旧の内容が混ざっています。書込前の状態に戻しますか？";
inline constexpr std::string_view UnfinishedQuestion =
    "前回の書込が途中で終わっています。ファイルを書込前の状態に戻しますか？";
inline constexpr std::string_view PutBackDone = "ファイルを書込前の状態に戻しました。";
inline constexpr std::string_view PutBackFailed =
    "ファイルを書込前の状態に戻せませんでした。書込前の状態はバックアップに残っています。";

// Why a save failed, in the player's words.
namespace why {
inline constexpr std::string_view NoSpace = "ディスクの空き容量が足りません。";
inline constexpr std::string_view NoPermission = "ファイルに書き込む権限がありません。";
inline constexpr std::string_view Missing = "ファイルが見つかりません。";
inline constexpr std::string_view DiskError = "ディスクの読み書きでエラーが起きました。";
inline constexpr std::string_view SizeChanged = "読込後にファイルの大きさが変わりました。";
inline constexpr std::string_view ChangedDuring =
    "書込の途中で、他のプログラムがファイルを書き換えました。";
inline constexpr std::string_view ReadBackDiffers =
    "書き込んだ内容を読み返すと、書いたものと違っていました。";
inline constexpr std::string_view Busy = "別のエディタがこのファイルに書き込んでいます。";
inline constexpr std::string_view NoStateFolder =
    "バックアップを置くフォルダが決まりません（HOME が設定されていません）。";
inline constexpr std::string_view TooLarge = "ファイルが大きすぎて戻せません。";
inline constexpr std::string_view Unknown = "予期しないエラーが起きました。";
} // namespace why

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
// Without edits the editor has not written, nothing is dropped and the question says none.
inline constexpr std::string_view RestoreQuestionClean = "選んだ版に戻しますか？";
inline constexpr std::string_view Restored = "選んだ版に戻しました。";
inline constexpr std::string_view DeleteQuestion =
    "選んだ版のバックアップを削除しますか？削除した版には戻せません。";
inline constexpr std::string_view DeleteFailed = "選んだ版のバックアップを削除できませんでした。";
inline constexpr std::string_view UnpinFirst =
    "ピン留めした版は削除できません。先にピン留めを外してください。";
inline constexpr std::string_view PinNotKept = "ピン留めを記録できませんでした。";
inline constexpr std::string_view NoteNotKept = "メモを記録できませんでした。";
inline constexpr std::string_view CopyInUse =
    "この版は、途中で終わった書込を元に戻すために使われているため、削除できません。";
inline constexpr std::string_view VersionNotASave =
    "選んだ版はセーブファイルとして読み込めないため、戻せません。";
inline constexpr std::string_view VersionUnreadable = "この版は読み込めません。";
inline constexpr std::string_view FolderNotOpened = "バックアップのフォルダを開けませんでした。";
inline constexpr std::string_view Exported = "選んだ版を保存しました。";
inline constexpr std::string_view ExportFailed = "選んだ版を保存できませんでした。";
inline constexpr std::string_view FolderNotMade = "バックアップのフォルダを作れませんでした。";
inline constexpr std::string_view OfferHistory =
    "このファイルには書込前のバックアップがあります。履歴を開いて、前の版に戻しますか？";

} // namespace savedata::msg

// Whether a copy can be put back: a column's few words, and why not in a sentence.
namespace savedata::msg::mark {
inline constexpr std::string_view Sound = "正常";
inline constexpr std::string_view Unchecked = "未確認";
inline constexpr std::string_view Gone = "ファイルがない";
inline constexpr std::string_view TooShort = "短すぎる";
inline constexpr std::string_view TooLarge = "大きすぎる";
inline constexpr std::string_view NotASave = "セーブではない";
inline constexpr std::string_view Damaged = "内容が違う";
} // namespace savedata::msg::mark

namespace savedata::msg::why {
inline constexpr std::string_view CopyGone = "この版のファイルが見つかりません。";
inline constexpr std::string_view CopyTooShort =
    "この版はセーブファイルより短く、セーブとして読み込めません。";
inline constexpr std::string_view CopyNotASave = "この版の内容はセーブファイルではないようです。";
inline constexpr std::string_view CopyDamaged =
    "この版の内容が、作ったときの記録と違っています（壊れています）。";
} // namespace savedata::msg::why

namespace savedata::msg {

// Editing beside the running game: a file that is no save, and reloading the loaded one.
inline constexpr std::string_view NotASaveQuestion =
    "このファイルはセーブファイルではないようです。読み込みますか？";
inline constexpr std::string_view ReloadQuestion =
    "エディタで書き込んでいない変更は破棄されます。ファイルを読み込み直しますか？";
inline constexpr std::string_view ChangedByLabel = "読込後の変更：";

} // namespace savedata::msg
