#pragma once
// Every message box of the editor: no owner window, the program's caption, one icon.

#include <QString>

#include <functional>
#include <string_view>

enum class MessageIcon { Error, Information };

struct ShownMessage
{
    MessageIcon icon;
    QString text;
    bool operator==(const ShownMessage &) const = default;
};

void ShowMessage(MessageIcon icon, const QString &text);
void ShowMessage(MessageIcon icon, std::string_view utf8Text);

// A question with "Yes" and "No"; true for yes. No, the answer that changes nothing, is the
// default.
bool AskYesNo(std::string_view utf8Text);

// Tests take the messages and answer the questions instead of a modal box; an empty hook
// restores the box.
using MessageHook = std::function<void(const ShownMessage &)>;
void SetMessageHook(MessageHook hook);
using QuestionHook = std::function<bool(const QString &)>;
void SetQuestionHook(QuestionHook hook);
