#pragma once
// The icon drawn with the program: square PNGs named by their size ("16.png", "256.png")
// in one folder of the program's resources. A file is decoded only when a size near it is
// drawn; Qt's own file icon decodes every file as it is added, before any window exists.

#include <QIcon>
#include <QString>

// Picks sizes, scales down and draws the disabled and selected modes as Qt's file icon does.
// With sides listed, only those files serve: a window system is handed every size the
// window's icon lists, each one decoded before the window is first drawn. With aheadFrom,
// the files of that side and larger start decoding at once on a thread of their own, so that
// the window waits for none of it.
QIcon BundledIcon(const QString &folder, const QList<int> &sides = {}, int aheadFrom = 0);
