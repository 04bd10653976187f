#pragma once
// The icon drawn with the program: square pictures decoded from its PNG files at build time,
// in the form a window system's icon property holds them. Taking one decodes and copies
// nothing, so the window can be handed every size as it is created.

#include <QIcon>

#include <cstdint>
#include <span>

struct IconPicture
{
    int side;
    const std::uint32_t *argb; // side × side pixels, unpremultiplied ARGB32, row by row
};

// The window icon's pictures, built into the program, smallest first.
std::span<const IconPicture> EditorIconPictures();
// The same pictures as X11's _NET_WM_ICON holds them: for each, its width, its height and its
// pixels, the pictures one after the other.
std::span<const std::uint32_t> EditorIconProperty();

// Picks sizes, scales down and draws the disabled and selected modes as Qt's file icon does.
// A picture's pixmap lies over the built-in pixels, in their own format.
QIcon BundledIcon(std::span<const IconPicture> pictures);

// The editor's window icon, at the sizes window managers draw a window with (title bar, task
// bar, Alt+Tab, a large switcher). The theme's copy is the same picture and keeps serving the
// launcher and the desktop entry; looking it up would read every icon theme's index before the
// window is first drawn.
QIcon EditorIcon();
