#include "FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

std::optional<QString> &NextFileName()
{
    static std::optional<QString> next;
    return next;
}

QString &StartFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString ChooseSaveFile(QWidget *parent, const QString &startFolder)
{
    // A folder that does not exist would open elsewhere with its name typed in the name box.
    StartFolder() = QFileInfo(startFolder).isDir() ? startFolder : QString();
    if (NextFileName()) {
        QString path = *NextFileName();
        NextFileName().reset();
        return path;
    }
    // Qt's filter syntax; its matching ignores case, so SAVE.001 written under Wine shows too.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("ファイル選択"), StartFolder(),
                                        QStringLiteral("ZO･MAR ｾｰﾌﾞﾌｧｲﾙ (save.00?)"), nullptr,
                                        QFileDialog::DontUseNativeDialog |
                                            QFileDialog::HideNameFilterDetails);
}

void SetNextFileName(const QString &path)
{
    NextFileName() = path;
}

QString LastStartFolder()
{
    return StartFolder();
}
