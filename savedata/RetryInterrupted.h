#pragma once
// A file or process call that a signal interrupted before it did anything is made again; any
// other outcome, done or failed, goes back to the caller. The one such loop in the project.

#include <cerrno>

namespace savedata {

template <typename Call>
auto RetryInterrupted(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace savedata
