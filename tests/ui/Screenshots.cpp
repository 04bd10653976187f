// Writes pictures of the three windows into the folder given as the first argument, to be
// compared with the layout by eye: ui_screenshots OUTPUT_FOLDER [SAVE_FILE]
// Without a save file it loads the tests' standard save.

#include "TestSave.h"
#include "UiDriver.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

namespace {

bool Grab(QWidget *window, const QString &file)
{
    QTest::qWait(100);
    const bool saved = window->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUTPUT_FOLDER [SAVE_FILE]\n");
        return 2;
    }
    IsolateFromTheMachine();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir scratch;
    const QString save = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : StandardSave().WriteTo(scratch.filePath("save.001"));

    MessageRecorder messages;
    EditorSession editor;
    editor.Load(save);
    bool ok = Grab(editor.form(), out.filePath("form1-page1.png"));
    editor.pages()->setCurrentIndex(1);
    ok &= Grab(editor.form(), out.filePath("form1-page2.png"));
    editor.pages()->setCurrentIndex(2);
    ok &= Grab(editor.form(), out.filePath("form1-page3.png"));

    for (const auto &[page, list, file] :
         {std::tuple{1, editor.warlords(), "form2.png"}, {2, editor.strongholds(), "form3.png"}}) {
        editor.pages()->setCurrentIndex(page);
        if (list->topLevelItemCount() == 0)
            continue;
        NextModal modal([&ok, &out, file = file](QDialog *dialog) {
            ok &= Grab(dialog, out.filePath(QString::fromLatin1(file)));
        });
        ClickRow(list, 0);
    }
    for (const ShownMessage &message : messages.messages)
        std::printf("message: %s\n", qPrintable(message.text));
    return ok ? 0 : 1;
}
