// The floor the editor's start-up is measured against: one window of the editor's size and
// font, showing one line of Japanese text so that the CJK font is really loaded.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(u"ＭＳ ゴシック"_s, {u"IPAGothic"_s});
    QFont::insertSubstitutions(u"MS Gothic"_s, {u"IPAGothic"_s});

    QWidget window;
    window.setWindowTitle(u"ZO･MAR bare window"_s);
    QFont font(u"ＭＳ ゴシック"_s);
    font.setPixelSize(12);
    window.setFont(font);
    window.setFixedSize(449, 337);
    QLabel line(u"※上記の項目は勢力選択にかかわらず，織田家を示します。"_s, &window);
    line.setGeometry(16, 184, 324, 12);

    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}
