#include "tests/support/Unprivileged.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace test_support {

namespace {

const passwd *Nobody()
{
    return ::getpwnam("nobody");
}

// Back to root however the action ends; the rest of the run must not go on as another user.
class BackToRoot
{
public:
    BackToRoot() = default;
    ~BackToRoot()
    {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)
            std::abort();
    }
    BackToRoot(const BackToRoot &) = delete;
    BackToRoot &operator=(const BackToRoot &) = delete;
};

} // namespace

bool AsUnprivilegedUser(const std::function<void()> &action)
{
    if (::geteuid() != 0) {
        action(); // mode bits already apply
        return true;
    }
    const passwd *nobody = Nobody();
    if (!nobody)
        return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // The saved ids stay root's, so that the way back is open.
    if (::setresgid(gid, gid, 0) != 0)
        return false;
    const BackToRoot back;
    if (::setresuid(uid, uid, 0) != 0)
        return false;
    action();
    return true;
}

bool GiveToUnprivilegedUser(const std::filesystem::path &folder)
{
    if (::geteuid() != 0)
        return true;
    const passwd *nobody = Nobody();
    if (!nobody || ::lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        return false;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
    }
    return !error;
}

} // namespace test_support
