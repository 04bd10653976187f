/*
 * Runs a handler and shows what it throws, since Qt does not support exceptions passing through
 * its event loop.
 */
#include "Handler.h"

#include "MessageBox.h"

#include <exception>

void RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowMessage(MessageIcon::Error, QString::fromUtf8(error.what()));
    } catch (...) {
        ShowMessage(MessageIcon::Error, QStringLiteral("Unknown exception"));
    }
}
