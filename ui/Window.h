#pragma once
// What every window of the editor shares: its font, frame and place on the screen, handlers
// that run to completion, and texts from the core's UTF-8.

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <string_view>

class QDialog;
class QWidget;

inline QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The windows ask for "ＭＳ ゴシック" at 12 px, which Linux maps to a metric-compatible font.
// Before any window exists.
void InstallFontSubstitutes();
QFont WindowFont();

// The main window: fixed size, only the system menu, minimise box and close box.
void FixMainWindowFrame(QWidget *window);
// The edit dialogs: a fixed-size dialog border with a close box.
void FixDialogFrame(QDialog *dialog);
// Puts a window in the middle of its screen's work area, before it is shown.
void CenterOnScreen(QWidget *window);

// Event handlers run to completion; an exception that leaves one is shown in a message box
// and the editor goes on, as the framework's own error display does.
void RunHandler(const std::function<void()> &handler);

// Connects signal to a handler method of receiver, run through RunHandler.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { RunHandler([&] { (receiver->*handler)(); }); });
}
