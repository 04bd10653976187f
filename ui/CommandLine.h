#pragma once
// The command line, read before the application object exists: Qt's window-system start
// would abort without a display before --help could answer.

#include <QString>
#include <QStringList>

struct CommandLine
{
    enum class Action { Run, Print, Refuse };
    Action action = Action::Run;
    QString output;    // for Print: the text for standard output; for Refuse: one line
    QString startFile; // for Run: the save file to load at start, or empty
    int exitStatus() const { return action == Action::Refuse ? 2 : 0; }
};

// arguments as main() received them, program name first. Qt's own options (-platform,
// -style, ...) are let through for the application object to take.
CommandLine ReadCommandLine(const QStringList &arguments, const QString &version);

// Prints what a Print or Refuse asks for; returns the status to exit with.
int ReportCommandLine(const CommandLine &line);
