#pragma once
// The test side's plain texts and paths in Qt's terms.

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
