#pragma once
// Every text, size and order the three windows must show, copied here once from the windows
// as the editor was designed. The window tests compare the real windows against these, never
// against the forms or the program's constants, so a text or a place that drifts shows.
// Additions to a window (menus, notices, tooltips, names for screen readers) are not listed
// here and may come and go; nothing listed may change.

#include <array>
#include <span>
#include <string_view>

namespace testing_support::windows {

inline constexpr std::string_view ApplicationTitle = "ZO･MAR for Win Editor";
inline constexpr std::string_view OpenDialogTitle = "ファイル選択";
inline constexpr std::string_view OpenDialogFilterName = "ZO･MAR ｾｰﾌﾞﾌｧｲﾙ";
inline constexpr std::string_view OpenDialogPattern = "save.00?";
inline constexpr int FontPixels = 12;

// A control placed on its parent: left, top, width, height. A label or button has its text;
// a spin field its maximum (its minimum is 0).
struct Placed
{
    std::string_view name;
    int left, top, width, height;
    std::string_view text = {};
    int maximum = -1;
    bool red = false; // the text is drawn in red
};

struct RosterShape
{
    std::string_view name;
    std::span<const std::string_view> headers;
    std::span<const int> widths;
};

struct WindowShape
{
    std::string_view name;
    std::string_view caption;
    int width, height; // client area
    std::span<const Placed> controls;
    std::span<const std::string_view> tabOrder;
    std::span<const std::string_view> tabs = {}; // the tab pages' captions, in order
    std::span<const RosterShape> rosters = {};
};

inline constexpr std::array<Placed, 24> Form1Controls = {{
    {"Label10", 28, 12, 60, 12, "勢力選択："},
    {"ComboBox1", 92, 8, 97, 20},
    {"PageControl1", 8, 40, 433, 289},
    {"Button2", 208, 16, 73, 25, "読込"},
    {"Button3", 288, 16, 73, 25, "書込"},
    {"Button4", 368, 16, 73, 25, "終了"},
    // Page 1, "資金/軍船".
    {"Label1", 16, 28, 60, 12, "資    金："},
    {"CSpinEdit1", 80, 24, 121, 21, {}, 2147483647},
    {"Label2", 208, 28, 24, 12, "(貫)"},
    {"Button1", 312, 24, 75, 21, "推奨値"},
    {"Label5", 84, 76, 54, 12, "木船/鉄砲"},
    {"Label6", 156, 76, 54, 12, "鉄船/鉄砲"},
    {"Label7", 228, 76, 54, 12, "鉄船/大筒"},
    {"Label3", 16, 100, 60, 12, "コウラギ："},
    {"CSpinEdit2", 80, 96, 65, 21, {}, 255},
    {"CSpinEdit3", 152, 96, 65, 21, {}, 255},
    {"CSpinEdit4", 224, 96, 65, 21, {}, 255},
    {"Label8", 297, 100, 48, 12, "(×10隻)"},
    {"Label4", 16, 124, 60, 12, "ヒヅメロ："},
    {"CSpinEdit5", 80, 120, 65, 21, {}, 255},
    {"CSpinEdit6", 152, 120, 65, 21, {}, 255},
    {"CSpinEdit7", 224, 120, 65, 21, {}, 255},
    {"Label9", 297, 124, 48, 12, "(×10隻)"},
    {"Label11", 16, 184, 324, 12, "※上記の項目は勢力選択にかかわらず，織田家を示します。", -1,
     true},
}};

inline constexpr std::array<std::string_view, 13> Form1TabOrder = {
    "Button2",    "Button3",    "Button4",    "ComboBox1",  "PageControl1",
    "Button1",    "CSpinEdit1", "CSpinEdit2", "CSpinEdit3", "CSpinEdit4",
    "CSpinEdit5", "CSpinEdit6", "CSpinEdit7",
};

inline constexpr std::array<std::string_view, 3> Form1Tabs = {"資金/軍船", "武将", "拠点"};

inline constexpr std::array<std::string_view, 6> WarlordHeaders = {"番号", "武将名", "戦闘",
                                                                   "兵数", "鉄砲",   "大筒"};
inline constexpr std::array<int, 6> WarlordWidths = {0, 112, 36, 50, 50, 50};
inline constexpr std::array<std::string_view, 9> StrongholdHeaders = {
    "番号", "拠点名", "強度", "兵数", "鉄砲", "兵糧", "石高", "年収", "人口"};
inline constexpr std::array<int, 9> StrongholdWidths = {0, 90, 36, 50, 50, 36, 36, 50, 50};
inline constexpr std::array<RosterShape, 2> Form1Rosters = {{
    {"ListView1", WarlordHeaders, WarlordWidths},
    {"ListView2", StrongholdHeaders, StrongholdWidths},
}};

inline constexpr std::array<Placed, 17> Form2Controls = {{
    {"Label5", 16, 8, 60, 12, "武 将 名："},
    {"Label6", 80, 8, 6, 12, "-"},
    {"Bevel1", 8, 32, 297, 2},
    {"Label1", 16, 52, 60, 12, "戦闘能力："},
    {"CSpinEdit1", 80, 48, 65, 21, {}, 255},
    {"Label2", 16, 76, 60, 12, "兵    数："},
    {"CSpinEdit2", 80, 72, 65, 21, {}, 255},
    {"Label7", 152, 76, 54, 12, "(×100人)"},
    {"Label3", 16, 100, 60, 12, "鉄 砲 数："},
    {"CSpinEdit3", 80, 96, 65, 21, {}, 255},
    {"Label8", 152, 100, 54, 12, "(×100丁)"},
    {"Label4", 16, 124, 60, 12, "大 筒 数："},
    {"CSpinEdit4", 80, 120, 65, 21, {}, 255},
    {"Label9", 152, 124, 54, 12, "(×10 門)"},
    {"Button1", 224, 48, 73, 21, "推奨値"},
    {"Button2", 224, 96, 73, 21, "OK"},
    {"Button3", 224, 120, 73, 21, "ｷｬﾝｾﾙ"},
}};

inline constexpr std::array<std::string_view, 7> Form2TabOrder = {
    "Button2", "Button3", "Button1", "CSpinEdit1", "CSpinEdit2", "CSpinEdit3", "CSpinEdit4",
};

inline constexpr std::array<Placed, 24> Form3Controls = {{
    {"Label8", 16, 8, 60, 12, "拠 点 名："},
    {"Label9", 80, 8, 6, 12, "-"},
    {"Bevel1", 8, 32, 305, 2},
    {"Label1", 16, 52, 60, 12, "城 強 度："},
    {"CSpinEdit1", 80, 48, 65, 21, {}, 255},
    {"Label2", 16, 76, 60, 12, "城守兵数："},
    {"CSpinEdit2", 80, 72, 65, 21, {}, 255},
    {"Label10", 152, 76, 54, 12, "(×100人)"},
    {"Label3", 16, 100, 60, 12, "鉄 砲 数："},
    {"CSpinEdit3", 80, 96, 65, 21, {}, 255},
    {"Label11", 152, 100, 54, 12, "(×100丁)"},
    {"Label4", 16, 124, 60, 12, "兵    糧："},
    {"CSpinEdit4", 80, 120, 65, 21, {}, 255},
    {"Label5", 16, 148, 60, 12, "石    高："},
    {"CSpinEdit5", 80, 144, 65, 21, {}, 255},
    {"Label6", 16, 172, 60, 12, "年    収："},
    {"CSpinEdit6", 80, 168, 65, 21, {}, 255},
    {"Label12", 152, 172, 60, 12, "(×1000貫)"},
    {"Label7", 16, 196, 60, 12, "人    口："},
    {"CSpinEdit7", 80, 192, 65, 21, {}, 255},
    {"Label13", 152, 196, 60, 12, "(×1000人)"},
    {"Button1", 232, 48, 73, 21, "推奨値"},
    {"Button2", 232, 168, 73, 21, "OK"},
    {"Button3", 232, 192, 73, 21, "ｷｬﾝｾﾙ"},
}};

inline constexpr std::array<std::string_view, 10> Form3TabOrder = {
    "Button2",    "Button3",    "Button1",    "CSpinEdit1", "CSpinEdit2",
    "CSpinEdit3", "CSpinEdit4", "CSpinEdit5", "CSpinEdit6", "CSpinEdit7",
};

inline constexpr std::array<WindowShape, 3> Windows = {{
    {"Form1", "ZO･MAR for Windows Editor", 449, 337, Form1Controls, Form1TabOrder, Form1Tabs,
     Form1Rosters},
    {"Form2", "武将設定", 313, 157, Form2Controls, Form2TabOrder},
    {"Form3", "拠点設定", 321, 229, Form3Controls, Form3TabOrder},
}};

} // namespace testing_support::windows
