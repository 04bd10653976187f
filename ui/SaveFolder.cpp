#include "SaveFolder.h"

#include <GameFolder.h>

#include <QFile>

QString InitialSaveFolder()
{
    const auto folder = gamefolder::FindSaveFolder(gamefolder::ProcessEnvironment());
    return folder ? QFile::decodeName(folder->c_str()) : QString();
}
