#pragma once
// The windows ask for "ＭＳ ゴシック" at 12 px, which Linux maps to a metric-compatible font.

#include <QFont>

// Before any window exists.
void InstallFontSubstitutes();
QFont WindowFont();
