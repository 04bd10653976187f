#pragma once
// Where OpenDialog1 starts: the game's save folder inside its Wine prefix, if there is one.

#include <QString>

// Empty when the game's folder is not known.
QString InitialSaveFolder();
