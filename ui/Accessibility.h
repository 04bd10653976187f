#pragma once
// What the windows tell a screen reader beyond the names and descriptions of their controls.

class QComboBox;
class QObject;
class QWidget;

// Before the windows are first asked about: the main window is a frame, and the house
// picker says its name (its label's) with the house shown as its value. Qt's own combo box
// on Linux gives its value as its name.
void InstallAccessibleKinds();

// A house picker that the wheel changes only while it has the focus, as the fields do.
void KeepWheelToFocused(QComboBox *box);
