#include "ui/MessageBox.h"

#include "ui/SaveNames.h"
#include "ui/Window.h"

#include "savedata/Messages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace {

MessageHook &Hook()
{
    // Built on first use, so a hook can be set or read whatever order other files' globals are
    // built in.
    static MessageHook hook;
    return hook;
}

QuestionHook &Question()
{
    static QuestionHook hook;
    return hook;
}

// Qt's own words, Japanese once its translations are installed; a desktop theme would put
// its own, in the desktop's language.
void NameButton(QMessageBox &box, QMessageBox::StandardButton button, const char *qtText)
{
    // button() returns null for a button the box was not constructed with, so name only buttons
    // passed to its constructor.
    box.button(button)->setText(QCoreApplication::translate("QPlatformTheme", qtText));
}

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// Names and paths stand whole on their lines: the box grows to the longest line, as far as Qt
// lets a message box grow on this screen; a line longer still is cut in the middle, and the
// tooltip holds the text whole.
void SetInformative(QMessageBox &box, const QString &informative)
{
    box.setInformativeText(informative);
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int limit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    const int room = limit - 120; // the icon and the margins
    const QFontMetrics metrics(label->font());
    QStringList lines = informative.split(QLatin1Char('\n'));
    int widest = 0;
    for (QString &line : lines) {
        line = FitMiddle(line, metrics, room);
        widest = qMax(widest, metrics.horizontalAdvance(line));
    }
    const QString fitted = lines.join(QLatin1Char('\n'));
    label->setText(fitted);
    if (fitted != informative)
        label->setToolTip(informative);
    // boundingRect, which the label wraps by, can run a few pixels past the advance.
    label->setMinimumWidth(qMin(widest + 16, room));
}

} // namespace

void ShowMessage(MessageIcon icon, const QString &text, const QString &informative)
{
    if (Hook()) {
        Hook()({icon, text, informative});
        return;
    }
    QMessageBox box(BoxIcon(icon), Utf8(savedata::msg::Caption), text, QMessageBox::Ok);
    NameButton(box, QMessageBox::Ok, "OK");
    box.setTextFormat(Qt::PlainText);
    SetInformative(box, informative);
    box.exec();
}

void ShowMessage(MessageIcon icon, std::string_view utf8Text, const QString &informative)
{
    ShowMessage(icon, Utf8(utf8Text), informative);
}

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

bool AskYesNo(std::string_view utf8Text, const QString &informative, MessageIcon icon)
{
    const QString text = Utf8(utf8Text);
    if (Question())
        return Question()({icon, text, informative});
    QMessageBox box(BoxIcon(icon), Utf8(savedata::msg::Caption), text,
                    QMessageBox::Yes | QMessageBox::No);
    SetInformative(box, informative);
    NameButton(box, QMessageBox::Yes, "&Yes");
    NameButton(box, QMessageBox::No, "&No");
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionHook(QuestionHook hook)
{
    Question() = std::move(hook);
}
