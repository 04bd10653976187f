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

} // namespace savedata::msg
