#include "ui/X11Icon.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

xcb_atom_t AtomNamed(xcb_connection_t *connection, const char *name, std::uint16_t length)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool GiveX11Icon(QWidget *window, std::span<const std::uint32_t> property)
{
    // The offscreen platform answers for X11 too, without a connection.
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || property.empty())
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // A request longer than the server takes would end the connection; Qt leaves such an
    // icon out too. Both lengths count four-byte units, the request's header is six.
    if (property.size() + 6 > xcb_get_maximum_request_length(connection))
        return false;
    const char name[] = "_NET_WM_ICON";
    const xcb_atom_t icon = AtomNamed(connection, name, sizeof name - 1);
    if (icon == XCB_ATOM_NONE)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, icon, XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(property.size()), property.data());
    xcb_flush(connection);
    // The application's icon changing would otherwise be handed to this window too.
    window->setAttribute(Qt::WA_SetWindowIcon);
    return true;
}
