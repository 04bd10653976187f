#include "MessageBox.h"

#include <Messages.h>

#include <QMessageBox>

#include <utility>

namespace {

MessageHook &Hook()
{
    static MessageHook hook;
    return hook;
}

QuestionHook &Question()
{
    static QuestionHook hook;
    return hook;
}

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void ShowMessage(MessageIcon icon, const QString &text)
{
    if (Hook()) {
        Hook()({icon, text});
        return;
    }
    const QMessageBox::Icon boxIcon =
        icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(boxIcon, Utf8(savedata::msg::Caption), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowMessage(MessageIcon icon, std::string_view utf8Text)
{
    ShowMessage(icon, Utf8(utf8Text));
}

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

bool AskYesNo(std::string_view utf8Text)
{
    const QString text = Utf8(utf8Text);
    if (Question())
        return Question()(text);
    QMessageBox box(QMessageBox::Warning, Utf8(savedata::msg::Caption), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionHook(QuestionHook hook)
{
    Question() = std::move(hook);
}
