/*
 * Puts messages and yes/no questions on screen, or hands them to a replacement function when one
 * is set. Each call looks at its hook first and builds a modal box only when that hook is empty.
 * The string_view form of ShowMessage converts its text and goes through the QString form, so one
 * hook check serves both. The hooks are process-wide and have no lock.
 */
#include "ui/MessageBox.h"

#include "ui/Window.h"

#include "savedata/Messages.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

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

} // namespace

void ShowMessage(MessageIcon icon, const QString &text, const QString &informative)
{
    if (Hook()) {
        Hook()({icon, text, informative});
        return;
    }
    QMessageBox box(BoxIcon(icon), Utf8(savedata::msg::Caption), text, QMessageBox::Ok);
    NameButton(box, QMessageBox::Ok, "OK");
    // Without this Qt guesses the format, and text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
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
    box.setInformativeText(informative);
    NameButton(box, QMessageBox::Yes, "&Yes");
    NameButton(box, QMessageBox::No, "&No");
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, so only pressing Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionHook(QuestionHook hook)
{
    Question() = std::move(hook);
}
