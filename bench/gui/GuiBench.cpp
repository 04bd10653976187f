// The two actions a player waits on in the main window, timed with QBENCHMARK on the real
// windows: a change of house rebuilding both rosters, and "読込" filling rosters and fields.

#include "tests/support/QtSupport.h"
#include "tests/support/RealisticSave.h"
#include "tests/support/TempFolder.h"

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

class GuiBench : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factionChange_data();
    void factionChange();
    void load();

private:
    template <typename T>
    T *Control(const char *name) const
    {
        return form_->findChild<T *>(QString::fromLatin1(name));
    }
    void Load();

    testing_support::TempFolder folder_;
    QString savePath_;
    int largestIndex_ = 0, secondIndex_ = 0;
    std::unique_ptr<TForm1> form_;
    QList<ShownMessage> messages_;
};

void GuiBench::initTestCase()
{
    const auto save = testing_support::RealisticSave();
    savePath_ = QtPath(folder_.Write("save.001", save));
    const auto houses = testing_support::HousesBySize(save);
    largestIndex_ = houses[0] - 1;
    secondIndex_ = houses[1] - 1;

    SetMessageHook([this](const ShownMessage &message) { messages_.append(message); });
    form_ = TForm1::Create();
    QVERIFY(form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    Load();
}

void GuiBench::Load()
{
    SetNextFileName(savePath_);
    Control<QPushButton>("Button2")->click();
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));
    QVERIFY(Control<QTreeWidget>("ListView1")->topLevelItemCount() > 0);
}

void GuiBench::factionChange_data()
{
    QTest::addColumn<bool>("painted");
    QTest::newRow("rebuild") << false;
    // As a player sees it: the warlord page in front, the rows laid out and drawn.
    QTest::newRow("rebuild and paint") << true;
}

// Alternates between the two largest houses, so every change clears and fills many rows.
void GuiBench::factionChange()
{
    QFETCH(bool, painted);
    auto *houses = Control<QComboBox>("ComboBox1");
    auto *busyoList = Control<QTreeWidget>("ListView1");
    Control<QTabWidget>("PageControl1")->setCurrentIndex(painted ? 1 : 0);
    QCoreApplication::processEvents();
    bool toLargest = houses->currentIndex() != largestIndex_;
    QBENCHMARK
    {
        houses->setCurrentIndex(toLargest ? largestIndex_ : secondIndex_);
        toLargest = !toLargest;
        if (painted)
            busyoList->viewport()->repaint();
    }
    QVERIFY(busyoList->topLevelItemCount() > 0);
    QVERIFY(Control<QTreeWidget>("ListView2")->topLevelItemCount() > 0);
}

// "読込" with the file dialog answered at once: the read, both rosters and the seven fields.
void GuiBench::load()
{
    Control<QComboBox>("ComboBox1")->setCurrentIndex(largestIndex_);
    QBENCHMARK
    {
        Load();
    }
}

QTEST_MAIN(GuiBench)
#include "GuiBench.moc"
