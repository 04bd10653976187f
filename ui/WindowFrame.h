#pragma once
// Borders and placement of the editor's windows.

class QDialog;
class QLabel;
class QWidget;

#include <string_view>

// The main window: fixed size, only the system menu, minimise box and close box.
void FixMainWindowFrame(QWidget *window);
// The edit dialogs: a fixed-size dialog border with a close box.
void FixDialogFrame(QDialog *dialog);
// Puts a window in the middle of its screen's work area, before it is shown.
void CenterOnScreen(QWidget *window);
// A name label grows to its text, as the label beside it leaves room for.
void ShowName(QLabel *label, std::string_view utf8Name);
