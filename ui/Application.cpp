#include "Application.h"

#include "Fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace {

void InstallQtJapanese(const QString &folder)
{
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), folder))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
}

} // namespace

void SetUpApplication(const QString &translationsFolder)
{
    // The program's name on the desktop; not a display name, which Qt would append to
    // every caption.
    QCoreApplication::setApplicationName(QStringLiteral("ZO･MAR for Win Editor"));
    // The desktop entry's name, so that Wayland desktops match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zomar_editor.ZomarEditor"));
    InstallQtJapanese(translationsFolder.isEmpty()
                          ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                          : translationsFolder);
    // Every control starts in the windows' font: setting it on a built window would lay out
    // all their texts a second time.
    InstallFontSubstitutes();
    QApplication::setFont(WindowFont());
}
