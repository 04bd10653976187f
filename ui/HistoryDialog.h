#pragma once
// The 履歴 dialog: the backups of the loaded save, how each differs from the file now, and
// putting one of them back.

#include "ui_HistoryDialog.h"

#include "savedata/Backup.h"
#include "savedata/FileLayer.h"
#include "savedata/History.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QUrl;

class THistoryDialog : public QDialog, private Ui::THistoryDialog
{
    Q_OBJECT

public:
    explicit THistoryDialog(QWidget *parent = nullptr);

    // Shows the versions of the save at savePath, kept by backups, modally. Once one has been
    // put back, reload loads the save again.
    void ShowHistory(const std::string &savePath, const savedata::BackupPolicy &backups,
                     std::function<void()> reload);

private:
    struct Version
    {
        savedata::BackupVersion backup;
        QString made;
        QString summary;
        QStringList differences;
    };

    void Fill();
    void ShowDifferences();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    const Version *SelectedVersion() const;

    std::string SavePath;
    savedata::BackupPolicy Backups;
    std::vector<Version> Versions;
    std::function<void()> Reload;
};

// Tests: what the folder button calls instead of QDesktopServices, and what it returns;
// an empty opener restores QDesktopServices.
using FolderOpener = std::function<bool(const QUrl &folder)>;
void SetFolderOpener(FolderOpener opener);
// Tests: the file layer the dialog reads and restores through; null restores the real one.
void SetHistoryFiles(savedata::FileLayer *files);
