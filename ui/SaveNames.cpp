/*
 * Turns paths, times and file names into the text shown to the player, keeping no state of its
 * own. CopyLines builds on ShownPath and LocalTime, and the std::string overload decodes the bytes
 * as a file name before handing on to the QString one.
 */
#include "ui/SaveNames.h"

#include "savedata/Backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>

QString ShownPath(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    QString shown = QDir::toNativeSeparators(path);
    if (home.isEmpty() || home == QStringLiteral("/"))
        return shown;
    if (shown == home)
        return QStringLiteral("~");
    // The slash keeps a sibling folder from matching: with the home /home/a, /home/a/save.001
    // becomes ~/save.001 while /home/ab/save.001 stays whole.
    if (shown.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + shown.mid(home.size());
    return shown;
}

QString ShownPath(const std::string &path)
{
    return ShownPath(QFile::decodeName(QByteArray::fromStdString(path)));
}

QString LocalTime(std::chrono::system_clock::time_point moment)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
        QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString CopyLines(const std::filesystem::path &copy)
{
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(copy.string())));
    const auto made = savedata::CopyMadeAt(copy.filename().string());
    const QString folder = ShownPath(file.path());
    // A name that yields no time leaves the first line with the folder alone.
    return (made ? LocalTime(*made) + QStringLiteral("　") : QString()) + folder +
           QLatin1Char('\n') + file.fileName();
}

QString FitMiddle(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}
