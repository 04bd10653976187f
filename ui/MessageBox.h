#pragma once
// Every message box of the editor: no owner window, the program's caption, one icon.

#include <QString>

#include <functional>
#include <string_view>

enum class MessageIcon { Error, Information, Warning };

// The fixed text is the message; the informative line under it (a file's name, the reason)
// varies, so equality looks at the icon and the fixed text only.
struct ShownMessage
{
    MessageIcon icon;
    QString text;
    QString informative = {};
    bool operator==(const ShownMessage &other) const
    {
        return icon == other.icon && text == other.text;
    }
};

void ShowMessage(MessageIcon icon, const QString &text, const QString &informative = {});
void ShowMessage(MessageIcon icon, std::string_view utf8Text, const QString &informative = {});

// A question with "Yes" and "No"; true for yes. No, the answer that changes nothing, is the
// default.
bool AskYesNo(std::string_view utf8Text, const QString &informative = {},
              MessageIcon icon = MessageIcon::Warning);

// Tests take the messages and answer the questions instead of a modal box; an empty hook
// restores the box.
using MessageHook = std::function<void(const ShownMessage &)>;
void SetMessageHook(MessageHook hook);
using QuestionHook = std::function<bool(const ShownMessage &)>;
void SetQuestionHook(QuestionHook hook);
