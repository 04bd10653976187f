#pragma once
// The test side's plain texts, paths and temporary folders in Qt's terms.

#include "TempFolder.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <string_view>

// A UTF-8 text of the test side (MessageTexts.h) as Qt shows it.
inline QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A path of a TempFolder as Qt names it.
inline QString QtPath(const std::filesystem::path &path)
{
    return QFile::decodeName(path.c_str());
}

// A TempFolder that answers in QStrings, with the calls of QTemporaryDir.
class QtTempFolder
{
public:
    QString path() const { return QtPath(folder_.path()); }
    QString filePath(const QString &name) const { return path() + u'/' + name; }
    const testing_support::TempFolder &folder() const { return folder_; }

private:
    testing_support::TempFolder folder_;
};
