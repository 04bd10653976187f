#pragma once
// Event handlers run to completion; an exception that leaves one is shown in a message box
// and the editor goes on, as the framework's own error display does.

#include <QObject>

#include <functional>

void RunHandler(const std::function<void()> &handler);

// Connects signal to a handler method of receiver, run through RunHandler.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { RunHandler([&] { (receiver->*handler)(); }); });
}
