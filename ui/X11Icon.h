#pragma once
// The main window's icon handed to X11 straight from the pixels built into the program: Qt
// would first copy the pictures twice over (some 0.5 MiB of fresh memory) before the window
// is first drawn.

#include <cstdint>
#include <span>

class QWidget;

// On X11, creates window's native window, gives it property (X11's _NET_WM_ICON layout) and
// keeps the application's icon, set later, from being handed over it. False elsewhere, or when
// X11 refused it: the window then needs an icon of its own.
bool GiveX11Icon(QWidget *window, std::span<const std::uint32_t> property);
