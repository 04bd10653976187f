// The actions a player waits on, timed with QBENCHMARK on the real windows: a change of house
// rebuilding both rosters, "読込" filling rosters and fields, and 履歴 opening on many copies.

#include "tests/support/QtSupport.h"
#include "tests/support/RealisticSave.h"
#include "tests/support/TempFolder.h"

#include "savedata/Backup.h"
#include "savedata/BackupIndex.h"
#include "savedata/History.h"
#include "ui/FileDialog.h"
#include "ui/HistoryDialog.h"
#include "ui/MessageBox.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

class GuiBench : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factionChange_data();
    void factionChange();
    void load();
    void historyOpen_data();
    void historyOpen();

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

void GuiBench::historyOpen_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("foreign"); // files of other saves and of no save in the folder
    QTest::newRow("20 copies") << 20 << 0;
    QTest::newRow("300 copies") << 300 << 0;
    QTest::newRow("20 copies beside 2000 foreign files") << 20 << 2000;
}

namespace {

void WriteBytes(const std::filesystem::path &path, std::vector<std::uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// copies of the save under the names the editor gives them, each a little different, and
// foreign files beside them.
void FillBackups(const std::filesystem::path &folder, const std::string &save, int copies,
                 int foreign)
{
    std::filesystem::remove_all(folder);
    savedata::SaveFile file(savedata::PosixFiles(), save, savedata::SaveFile::Access::ReadOnly);
    file.LooksLikeSave();
    const auto first =
        savedata::MakeBackup(file, save, {folder, 20}, std::chrono::system_clock::now());
    const std::string name = first->filename().string();
    const std::string prefix = name.substr(0, name.size() - 30); // up to the time stamp
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(*first));
    std::ifstream(*first, std::ios::binary)
        .read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    // Every copy known to the index, so each is checked against its hash as a player's are.
    std::vector<savedata::BackupEntry> index{
        {name, savedata::BackupOrigin::BeforeSave, savedata::DigestOf(bytes), false, {}}};
    for (int i = 1; i < copies; ++i) {
        bytes[savedata::TreasuryOffset] = static_cast<std::uint8_t>(i);
        const std::string copy = prefix + QStringLiteral("20261220T04%1.000000Z.00.bak")
                                              .arg(i, 4, 10, QLatin1Char('0'))
                                              .toStdString();
        WriteBytes(folder / copy, bytes);
        index.push_back({copy, savedata::BackupOrigin::BeforeSave, savedata::DigestOf(bytes),
                         i % 10 == 0, i % 7 == 0 ? "メモ" : ""});
    }
    const std::string encoded = savedata::EncodeBackupIndex(index);
    std::ofstream(folder / savedata::BackupIndexName, std::ios::binary)
        .write(encoded.data(), std::streamsize(encoded.size()));
    for (int i = 0; i < foreign; ++i)
        WriteBytes(folder / ((i % 2 ? "save.002.0badcafe.20261220T04" : "notes-") +
                             std::to_string(1000 + i) + ".000000Z.00.bak"),
                   bytes);
}

} // namespace

// From Ctrl+H to the dialog shown and drawn, its rows compared with the file now.
void GuiBench::historyOpen()
{
    QFETCH(int, copies);
    QFETCH(int, foreign);
    const std::filesystem::path folder = folder_.path() / "backups";
    FillBackups(folder, savePath_.toStdString(), copies, foreign);
    int rows = 0;
    QString check;
    QBENCHMARK
    {
        THistoryDialog dialog(form_.get());
        QTimer::singleShot(0, &dialog, [&dialog, &rows, &check] {
            dialog.repaint();
            const auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
            rows = list->topLevelItemCount();
            check = list->topLevelItem(rows - 1)->text(3);
            dialog.accept();
        });
        dialog.ShowHistory(savePath_.toStdString(), {folder, 20}, {});
    }
    QCOMPARE(rows, copies + 1);
    QCOMPARE(check, QStringLiteral("正常")); // checked by its hash
}

QTEST_MAIN(GuiBench)
#include "GuiBench.moc"
