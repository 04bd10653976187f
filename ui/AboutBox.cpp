/*
 * Builds the text of the version box: ShowAbout fills the first line with the version and takes
 * the rest from AboutDetail, which collects lines and joins them; an empty backup path or folder
 * list gets a line saying so.
 */
#include "ui/AboutBox.h"

#include "ui/MessageBox.h"

#include <QFile>
#include <QStringList>

namespace {

QString FolderLine(const gamefolder::Find &found)
{
    // Both places are filled in one pass, so a folder named "a%2" with manager M gives "a%2（M）"
    // after the indent.
    return found.manager.isEmpty() ? QStringLiteral("  ") + found.folder
                                   : QStringLiteral("  %1（%2）").arg(found.folder, found.manager);
}

} // namespace

QString AboutDetail(const AboutFacts &facts)
{
    QStringList lines{QStringLiteral("ライセンス：MIT")};
    // Each folder on a line of its own, so a long path wraps on its own.
    lines << QStringLiteral("バックアップの保存先：")
          << (facts.backups.empty()
                  ? QStringLiteral("  なし（HOME が分かりません）")
                  : QStringLiteral("  ") + QFile::decodeName(facts.backups.c_str()));
    if (facts.saveFolders.empty()) {
        lines << QStringLiteral("見つかったセーブフォルダー：なし");
    } else {
        lines << QStringLiteral("見つかったセーブフォルダー：");
        for (const gamefolder::Find &found : facts.saveFolders)
            lines << FolderLine(found);
    }
    return lines.join(QLatin1Char('\n'));
}

void ShowAbout(const AboutFacts &facts)
{
    ShowMessage(MessageIcon::Information,
                QStringLiteral("ZO･MAR for Windows Editor バージョン %1").arg(facts.version),
                AboutDetail(facts));
}
