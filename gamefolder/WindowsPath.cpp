#include "gamefolder/WindowsPath.h"

#include <QFile>
#include <QFileInfo>

#include <string_view>

#include <dirent.h>

namespace gamefolder {

namespace {

// The first name in the folder, in name order, that matches part in any letter case; every
// entry counts, hidden ones and broken links too. readdir alone: QDir would make a QFileInfo
// of each entry and sort them.
std::optional<QString> FirstCaseInsensitiveMatch(const QString &folder, const QString &part)
{
    // "" is the root: the "z:" link's target with its slash chopped.
    DIR *dir = ::opendir(folder.isEmpty() ? "/" : QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    std::optional<QString> best;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..")
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (name.compare(part, Qt::CaseInsensitive) == 0 && (!best || name < *best))
            best = name;
    }
    ::closedir(dir);
    return best;
}

std::optional<QString> ResolvePart(const QString &folder, const QString &part)
{
    if (QFileInfo::exists(folder + u'/' + part))
        return folder + u'/' + part;
    const std::optional<QString> best = FirstCaseInsensitiveMatch(folder, part);
    if (!best)
        return std::nullopt;
    return folder + u'/' + *best;
}

} // namespace

std::optional<QString> MapWindowsPath(const QString &prefix, const QString &windowsPath)
{
    const QChar letter = windowsPath.isEmpty() ? QChar() : windowsPath[0];
    const bool drive = windowsPath.size() >= 2 && letter.unicode() < 0x80 && letter.isLetter() &&
                       windowsPath[1] == u':';
    if (!drive || (windowsPath.size() > 2 && windowsPath[2] != u'\\' && windowsPath[2] != u'/'))
        return std::nullopt; // "C:folder" is relative to the drive's current folder
    const QFileInfo link(prefix + QStringLiteral("/dosdevices/") + letter.toLower() + u':');
    if (!link.isDir())
        return std::nullopt;
    QString current = link.isSymLink() ? link.symLinkTarget() : link.filePath();
    current.chop(current.endsWith(u'/') ? 1 : 0); // "z:" links to "/"
    const QString parts = windowsPath.mid(2).replace(u'/', u'\\');
    for (const QString &part : parts.split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u"." || part == u".." || part.contains(QChar(u'\0')))
            return std::nullopt;
        auto next = ResolvePart(current, part);
        if (!next)
            return std::nullopt;
        current = std::move(*next);
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

} // namespace gamefolder
