#include "Application.h"

#include "Fonts.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

// The icons' resource lives in a static library; Q_INIT_RESOURCE cannot be used in a namespace.
static void InitIconResource()
{
    Q_INIT_RESOURCE(zomar_icons);
}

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

// The desktop's theme may draw the icon anew; the one drawn with the program is the fallback.
QIcon EditorIcon(const QString &appId)
{
    QIcon bundled;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        bundled.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(appId, bundled);
}

} // namespace

void SetUpApplication(const QString &translationsFolder)
{
    // The program's name on the desktop; not a display name, which Qt would append to
    // every caption.
    QCoreApplication::setApplicationName(QStringLiteral("ZO･MAR for Win Editor"));
    // The desktop entry's name, so that Wayland desktops match the windows to it.
    const QString appId = QStringLiteral("io.github.zomar_editor.ZomarEditor");
    QGuiApplication::setDesktopFileName(appId);
    // Every window's icon, for the task bar and Alt+Tab.
    InitIconResource();
    QApplication::setWindowIcon(EditorIcon(appId));
    InstallQtJapanese(translationsFolder.isEmpty()
                          ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                          : translationsFolder);
    // Every control starts in the windows' font: setting it on a built window would lay out
    // all their texts a second time.
    InstallFontSubstitutes();
    QApplication::setFont(WindowFont());
}
