#pragma once
// The 履歴 dialog: the backups of the loaded save beside the file now, how any two of them
// differ, what one held, and putting one back or saving it elsewhere.

#include "ui_HistoryDialog.h"

#include "savedata/Backup.h"
#include "savedata/BackupIndex.h"
#include "savedata/FileLayer.h"
#include "savedata/History.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;
class QUrl;

class THistoryDialog : public QDialog, private Ui::THistoryDialog
{
    Q_OBJECT

public:
    explicit THistoryDialog(QWidget *parent = nullptr);

    struct Hooks
    {
        // Once a version has been put back, loads the save again.
        std::function<void()> reload;
        // Whether the editor holds edits not yet written, which a restore drops.
        std::function<bool()> unsavedEdits;
    };
    // Shows the versions of the save at savePath, kept by backups, modally.
    void ShowHistory(const std::string &savePath, const savedata::BackupPolicy &backups,
                     Hooks hooks);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Version
    {
        bool now = false; // the row "今のファイル"
        savedata::BackupVersion backup;
        std::optional<savedata::VersionBytes> bytes;
        savedata::CopyCheck check = savedata::CopyCheck::Unchecked;
        // From the backup index; a copy it does not know has no origin and no hash.
        savedata::BackupOrigin origin = savedata::BackupOrigin::Unknown;
        bool pinned = false;
        QString note;
        QString made;
        QString summary; // against the file now
        QStringList differences;
    };

    void NameForScreenReaders();
    void InstallRowKeys();
    void Fill();
    void Refresh();
    void RefreshSoon();
    void Watch();
    Version NowVersion() const;
    Version BackupRow(savedata::BackupVersion backup, const Version &now,
                      const std::vector<savedata::BackupEntry> &index) const;
    void ShowRows();
    void ShowSelection();
    void ShowNames();
    std::vector<const Version *> SelectedVersions() const;
    const Version *SelectedCopy() const;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void RowChanged(QTreeWidgetItem *item, int column);
    void EditNote();
    void TogglePin();
    bool SetPin(const Version &version, bool pinned);
    bool SetNote(const Version &version, const QString &note);
    // Reads the copy again and says why it cannot be used, if it cannot; true when it can.
    bool StillUsable(const Version &version);

    std::string SavePath;
    savedata::BackupPolicy Backups;
    Hooks Calls;
    std::vector<Version> Versions; // the file now first, then the copies newest first
    QFileSystemWatcher *Watcher = nullptr;
    QTimer *RefreshTimer = nullptr;
};

// Tests: what the folder button calls instead of QDesktopServices, and what it returns;
// an empty opener restores QDesktopServices.
using FolderOpener = std::function<bool(const QUrl &folder)>;
void SetFolderOpener(FolderOpener opener);
// Tests: the file layer the dialog reads and restores through; null restores the real one.
void SetHistoryFiles(savedata::FileLayer *files);
