/*
 * Gives windows their fixed frames, centres them and fits name labels to their text. The main
 * window and the dialogs share one helper and differ in the flags they pass.
 */
#include "WindowFrame.h"

#include "Fonts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace {

void FixFrame(QWidget *window, Qt::WindowFlags flags)
{
    window->setWindowFlags(flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(window->size());
    // Normally the application's font already; setting it again would lay out every
    // control's text anew.
    if (window->font() != WindowFont())
        window->setFont(WindowFont());
}

} // namespace

void FixMainWindowFrame(QWidget *window)
{
    FixFrame(window, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
}

void FixDialogFrame(QDialog *dialog)
{
    FixFrame(dialog, Qt::Dialog);
}

void CenterOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without a screen there is nothing to centre on, and the window keeps its position.
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void ShowName(QLabel *label, std::string_view utf8Name)
{
    label->setText(QString::fromUtf8(utf8Name.data(), static_cast<qsizetype>(utf8Name.size())));
    // The size hint depends on the text, so the text is set first; the height stays as it was.
    label->resize(label->sizeHint().width(), label->height());
}
