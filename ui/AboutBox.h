#pragma once
// バージョン情報: the version and licence, where backups go and where the lookup found the
// game's saves.

#include "gamefolder/GameFolder.h"

#include <QString>

#include <filesystem>
#include <vector>

struct AboutFacts
{
    QString version;
    std::filesystem::path backups; // empty when neither XDG_STATE_HOME nor HOME is known
    std::vector<gamefolder::Find> saveFolders; // a manager may be empty: not known
};

// The lines under the box's first line, one fact a line.
QString AboutDetail(const AboutFacts &facts);
// The information box; its first line names the program and its version.
void ShowAbout(const AboutFacts &facts);
