/*
 * Gives each window test, and each data row of one, a new folder and message recorder, and takes
 * both away again afterwards. Write needs the folder, and LoadStandardSave goes through Write, so
 * both work only between init and cleanup. EveryHouseSave needs neither, as it only builds a save
 * in memory.
 */
#include "tests/ui/MainWindowCase.h"

void MainWindowCase::initTestCase()
{
    IsolateFromTheMachine();
}

void MainWindowCase::init()
{
    dir = std::make_unique<QtTempFolder>();
    recorder = std::make_unique<MessageRecorder>();
}

void MainWindowCase::cleanup()
{
    recorder.reset();
    dir.reset();
}

QString MainWindowCase::Write(const QString &name, const TestSave &save) const
{
    return save.WriteTo(dir->filePath(name));
}

QString MainWindowCase::LoadStandardSave(EditorSession &editor) const
{
    QString path = Write("save.001", StandardSave());
    editor.Load(path);
    return path;
}

TestSave EveryHouseSave()
{
    TestSave save(3);
    // The offsets keep the records apart: house 1 gets busyo 11 and 51 and kyoten 1 and 31, house
    // 22 gets busyo 32 and 72 and kyoten 22 and 52.
    for (int house = 1; house <= 22; ++house) {
        const auto code = std::uint8_t(house);
        const QString name = QStringLiteral("将%1").arg(house);
        save.Put(house + 10, Busyo{name, code, {1, 2, 3, 4}})
            .Put(house + 50, Busyo{name, code, {5, 6, 7, 8}})
            .Put(house, Kyoten{QStringLiteral("城%1").arg(house), code, {}, {}})
            .Put(house + 30, Kyoten{QStringLiteral("砦%1").arg(house), code, {}, {}});
    }
    return save;
}
