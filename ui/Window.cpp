/*
 * Sets up the font, frame and position of the editor's windows and runs their event handlers
 * behind a catch-all. Both frame functions go through one helper that adds the caller's flags to a
 * common set, and the font substitutes are registered on the way to the first font.
 */
#include "ui/Window.h"

#include "ui/MessageBox.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <exception>

namespace {

const QString WindowFamily = QStringLiteral("ＭＳ ゴシック");

void FixFrame(QWidget *window, Qt::WindowFlags flags)
{
    // CustomizeWindowHint drops the default decorations, so just the hints named here and by the
    // caller apply.
    window->setWindowFlags(flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    // Freezes the size the window has now, so it must have its final size before this call.
    window->setFixedSize(window->size());
    // Normally the application's font already; setting it again would lay out every
    // control's text anew.
    if (window->font() != WindowFont())
        window->setFont(WindowFont());
}

} // namespace

void InstallFontSubstitutes()
{
    // IPAGothic keeps the half-/full-width grid (6 and 12 px) the layout is drawn on.
    const QStringList substitutes = {QStringLiteral("IPAGothic"),
                                     QStringLiteral("Noto Sans CJK JP")};
    QFont::insertSubstitutions(WindowFamily, substitutes);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), substitutes);
}

QFont WindowFont()
{
    // The comma expression registers the substitutes on the first call; later calls skip it.
    static const bool substituted = (InstallFontSubstitutes(), true);
    (void)substituted;
    QFont font(WindowFamily);
    font.setPixelSize(12);
    return font;
}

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
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // move() places the frame's corner, not the client area's, hence the frame rectangle.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowMessage(MessageIcon::Error, Utf8(error.what()));
    } catch (...) {
        ShowMessage(MessageIcon::Error, QStringLiteral("Unknown exception"));
    }
}
