#pragma once
// The test side's plain texts, paths and temporary folders in Qt's terms.

#include "tests/support/MessageTexts.h"
#include "tests/support/TempFolder.h"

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

// A path Qt names, for the plain C++ side (TempFolder, GamePrefix).
inline std::filesystem::path FsPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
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

// The texts of MessageTexts.h as QStrings, to compare with what a window shows.
namespace testing_support::qtexts {

inline const QString Caption = Text(texts::Caption);
inline const QString AllocFailed = Text(texts::AllocFailed);
inline const QString OpenFailed = Text(texts::OpenFailed);
inline const QString ReadFailed = Text(texts::ReadFailed);
inline const QString WriteFailed = Text(texts::WriteFailed);
inline const QString Written = Text(texts::Written);
inline const QString BackupFailed = Text(texts::BackupFailed);
inline const QString VerifyFailed = Text(texts::VerifyFailed);
inline const QString ChangedSinceLoad = Text(texts::ChangedSinceLoad);
inline const QString UnfinishedQuestion = Text(texts::UnfinishedQuestion);
inline const QString PutBackDone = Text(texts::PutBackDone);
inline const QString BackupLabel = Text(texts::BackupLabel);
inline const QString BeforeRestoreLabel = Text(texts::BeforeRestoreLabel);
inline const QString FileLabel = Text(texts::FileLabel);
inline const QString RecordsDropped = Text(texts::RecordsDropped);
inline const QString NothingToShow = Text(texts::NothingToShow);
inline const QString RestoreQuestion = Text(texts::RestoreQuestion);
inline const QString Restored = Text(texts::Restored);
inline const QString RestoreQuestionClean = Text(texts::RestoreQuestionClean);
inline const QString Exported = Text(texts::Exported);
inline const QString FolderNotMade = Text(texts::FolderNotMade);
inline const QString DeleteQuestion = Text(texts::DeleteQuestion);
inline const QString CopyTooShort = Text(texts::CopyTooShort);
inline const QString CopyGone = Text(texts::CopyGone);
inline const QString VersionNotASave = Text(texts::VersionNotASave);
inline const QString FolderNotOpened = Text(texts::FolderNotOpened);
inline const QString NoSpace = Text(texts::NoSpace);
inline const QString PutBackQuestion = Text(texts::PutBackQuestion);
inline const QString NotASaveQuestion = Text(texts::NotASaveQuestion);
inline const QString ReloadQuestion = Text(texts::ReloadQuestion);
inline const QString ChangedNotice = Text(texts::ChangedNotice);
inline const QString ReloadButton = Text(texts::ReloadButton);

} // namespace testing_support::qtexts
