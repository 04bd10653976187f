// The floor the editor's start-up is held to: the editor's own three forms as uic builds
// them, in the editor's font, the main window shown and both dialogs built hidden, as the
// editor has them at start. No save, lookup, icon, text filled in or handler: what Qt itself
// costs for the windows the editor is made of.

#include "ui_Unit1.h"
#include "ui_Unit2.h"
#include "ui_Unit3.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(u"ＭＳ ゴシック"_s, {u"IPAGothic"_s});
    QFont::insertSubstitutions(u"MS Gothic"_s, {u"IPAGothic"_s});
    QFont font(u"ＭＳ ゴシック"_s);
    font.setPixelSize(12);
    QApplication::setFont(font);

    QWidget window;
    Ui::TForm1 form1;
    form1.setupUi(&window);
    window.setFixedSize(window.size());

    QDialog warlord(&window);
    Ui::TForm2 form2;
    form2.setupUi(&warlord);
    QDialog stronghold(&window);
    Ui::TForm3 form3;
    form3.setupUi(&stronghold);

    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}
