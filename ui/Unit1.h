#pragma once
// Form1, the main window, and the editor's entry point.

#include "ui_Unit1.h"

#include "ui/SaveFolder.h"

#include "savedata/Layout.h"
#include "savedata/RecordEdit.h"
#include "savedata/SaveImage.h"

#include <QWidget>

#include <array>
#include <memory>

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

    // The save file named on the command line, loaded exactly as "読込" loads a chosen one.
    void LoadAtStart(const QString &path);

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
    void Button3Click();
    void Button4Click();
    void NewList();
    void BusyoEd();
    void KyotenEd();
    void AppEnd();

    void BusyoList();
    void KyotenList();
    savedata::FactionCode SelectedFaction() const;
    std::array<TCSpinEdit *, 1 + savedata::FleetSize> TreasuryFleetSpins() const;
    void DescribeTreasuryFleet() const;
    void ShowTreasuryFleet(const savedata::TreasuryFleetFields &values);
    savedata::TreasuryFleetFields TakeTreasuryFleet();

    savedata::SaveImage Image;
    SaveFolder OpenDialogFolder; // OpenDialog1's initial folder, looked up from the start
    TForm2 *Form2 = nullptr;
    TForm3 *Form3 = nullptr;
};

// The entry point's work once the application object exists: the three windows, the save
// file named at start if any, then the message loop. Returns the process's exit status.
int RunEditor(const QString &startFile,
              const savedata::WorkAllocator &allocate = savedata::AllocateZeroed);
int RunEditor(const savedata::WorkAllocator &allocate = savedata::AllocateZeroed);
