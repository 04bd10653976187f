#pragma once
// Form1, the main window, and the editor's entry point.

#include "ui_Unit1.h"

#include "ui/EditHistory.h"
#include "ui/SaveFolder.h"

#include "savedata/Layout.h"
#include "savedata/RecordEdit.h"
#include "savedata/SaveImage.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ChangeNotice;
class QMenu;
class QTreeWidget;
class SaveWatcher;
class TForm2;
class TForm3;

class TForm1 : public QWidget, private Ui::TForm1
{
    Q_OBJECT

public:
    // The main window as at start, with Form2 and Form3 created hidden; nullptr once an
    // allocation failure has been reported.
    static std::unique_ptr<TForm1>
    Create(const savedata::WorkAllocator &allocate = savedata::AllocateZeroed);
    ~TForm1() override;

    // The save file named on the command line, loaded exactly as "読込" loads a chosen one.
    void LoadAtStart(const QString &path);

    // Edits made since the last load, reload, restore or verified write that no write holds:
    // the undo stack away from its clean point. Hand it down to what must ask before dropping
    // them; it lives as long as the window.
    UnsavedEdits Unsaved() const;
    // The watch on the loaded save's file, for views that must follow what it holds on disk.
    const SaveWatcher &DiskWatcher() const { return *Watcher; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // One save file dropped anywhere on the window loads it as "読込" does.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TForm1();
    void ConnectHandlers();

    void Button1Click();
    void Button2Click();
    void LoadFile(const QString &path);
    bool LoadDespiteLook(const QString &path);
    void Reload();
    void Button3Click();
    void Button4Click();
    void NewList();
    void BusyoEd();
    void KyotenEd();
    void AppEnd();
    void About();

    void BusyoList();
    void KyotenList();
    // After an undo or a redo: the rosters and fields show the image.
    void ShowImage();
    void ShowDiskChange();

    // The main page's fields become undo steps when committed: on leaving the field, on Enter
    // and at each step of the arrows.
    void CommitField(std::size_t field);
    void CommitFields();
    std::optional<std::size_t> FieldWithTyping() const;
    void UndoKey();
    void RedoKey();
    void InstallEditCommands(QMenu *windowMenu);
    void InstallRosterMenu(QTreeWidget *list, QMenu *windowMenu);
    void HouseWidePreset(QTreeWidget *list);
    QString HouseName() const;
    savedata::FactionCode SelectedFaction() const;
    std::array<TCSpinEdit *, 1 + savedata::FleetSize> TreasuryFleetSpins() const;
    void DescribeTreasuryFleet() const;
    void ShowTreasuryFleet(const savedata::TreasuryFleetFields &values);
    savedata::TreasuryFleetFields TakeTreasuryFleet();

    savedata::SaveImage Image;
    SaveFolder OpenDialogFolder; // OpenDialog1's initial folder, looked up from the start
    TForm2 *Form2 = nullptr;
    TForm3 *Form3 = nullptr;
    EditHistory *Edits = nullptr;
    SaveWatcher *Watcher = nullptr;
    ChangeNotice *Notice = nullptr; // once the file has changed on disk
};

// Shows the main window as the start does; the application then takes the icon too, for the
// dialogs and for the windows of no parent to come (message boxes, the file dialog).
void ShowAtStart(TForm1 &form);

// The entry point's work once the application object exists: the three windows, the save
// file named at start if any, then the message loop. Returns the process's exit status.
int RunEditor(const QString &startFile,
              const savedata::WorkAllocator &allocate = savedata::AllocateZeroed);
int RunEditor(const savedata::WorkAllocator &allocate = savedata::AllocateZeroed);
