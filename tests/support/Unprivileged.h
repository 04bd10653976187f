#pragma once
// Tests of file rights mean nothing as root, and CI runs as root: these run a test's steps
// as an unprivileged user, on folders given to that user.

#include <filesystem>
#include <functional>

namespace test_support {

// Runs action with the real and effective ids of an unprivileged user when running as root
// (so that access() and open() both apply a file's mode bits), and as it is otherwise; false
// when that is not possible here.
bool AsUnprivilegedUser(const std::function<void()> &action);

// Gives the folder and everything in it to the user AsUnprivilegedUser runs as, so that the
// user can make and change files there; nothing to do when not running as root.
bool GiveToUnprivilegedUser(const std::filesystem::path &folder);

} // namespace test_support
