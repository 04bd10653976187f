#pragma once
// What the window test files share: a fresh folder and message recorder for each test
// function, with the machine's Wine prefix and state folder kept out, and the saves they load.
// A test class that needs more before or after each function declares its own init or cleanup
// and calls these from it.

#include "tests/support/TestSave.h"
#include "tests/ui/UiDriver.h"

#include <QComboBox>
#include <QObject>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

class MainWindowCase : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    // Writes the save into the test's folder and returns its path.
    QString Write(const QString &name, const TestSave &save) const;
    // The standard save written as save.001 and loaded as "読込" loads it; returns its path.
    QString LoadStandardSave(EditorSession &editor) const;
    std::unique_ptr<QtTempFolder> dir;
    std::unique_ptr<MessageRecorder> recorder;
};

// One warlord and one stronghold of every house twice, so that each roster has two rows.
TestSave EveryHouseSave();
