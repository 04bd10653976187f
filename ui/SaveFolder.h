#pragma once
// Where OpenDialog1 starts: the game's save folder, looked up off the GUI thread from the
// start, and once a file was loaded the folder it came from.

#include "gamefolder/GameFolder.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// The file names the dialog lists, and whose newest one picks among several save folders.
inline const QString SavePattern = QStringLiteral("save.00?");

class SaveFolder
{
public:
    using Lookup = std::function<gamefolder::SaveFolders()>;
    // A hung disk can block the lookup for a minute: the dialog waits this long at most.
    static constexpr std::chrono::milliseconds MaxWait{2000};
    // The lookup starts this long after the window, so that start-up has the machine to
    // itself, or at once when 読込 asks for it.
    static constexpr std::chrono::milliseconds StartDelay{300};

    // Looks in the process's environment.
    SaveFolder();
    // Runs `lookup` on a thread of its own that nobody waits for at exit.
    explicit SaveFolder(Lookup lookup);

    // The last loaded file's folder, else the lookup's start folder (waited for at most
    // MaxWait, once); empty leaves Qt's default.
    QString StartFolder();
    // Every save folder the lookup found; empty while it runs.
    QStringList FoundFolders() const;
    // Only for this run: nothing is written.
    void Remember(const QString &loadedFile);

private:
    struct Pending;
    std::shared_ptr<Pending> pending_;
    QString lastFolder_;
    bool waited_ = false;
};
