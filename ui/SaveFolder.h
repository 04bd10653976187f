#pragma once
// Where OpenDialog1 starts: the game's save folder, looked up off the GUI thread once the
// window is up, and once a file was loaded the folder it came from.

#include "gamefolder/GameFolder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The file names the dialog lists, and whose newest one picks among several save folders.
inline const QString SavePattern = QStringLiteral("save.00?");

class SaveFolder
{
public:
    // Reports each step through its argument, on its own thread, and returns the final result.
    using Lookup = std::function<gamefolder::SaveFolders(const gamefolder::FindProgress &)>;
    // A hung disk can block the lookup for a minute: the dialog waits this long at most.
    static constexpr std::chrono::milliseconds MaxWait{2000};
    // The lookup starts this long after the window (with the event loop running), so that
    // start-up has the machine to itself, or at once when 読込 asks for it.
    static constexpr std::chrono::milliseconds StartDelay{300};

    // Looks in the process's environment.
    SaveFolder();
    // Runs `lookup` on a thread of its own that nobody waits for at exit.
    explicit SaveFolder(Lookup lookup);
    // A lookup that tells nothing before its end.
    explicit SaveFolder(const std::function<gamefolder::SaveFolders()> &lookup);

    // The last loaded file's folder, else the lookup's start folder (its end waited for at most
    // MaxWait, once, then the best found so far); empty leaves Qt's default.
    QString StartFolder();
    // Every save folder the lookup found so far, ranked; it keeps running to the end.
    QStringList FoundFolders() const;
    // The same folders, each with the manager it came from.
    std::vector<gamefolder::Find> Finds() const;
    bool Finished() const;
    // Only for this run: nothing is written.
    void Remember(const QString &loadedFile);

private:
    void StartLookup();

    struct Pending;
    std::shared_ptr<Pending> pending_;
    Lookup lookup_;  // until its thread starts
    QObject timers_; // the start's timer goes with the folder
    QString lastFolder_;
    bool waited_ = false;
};
