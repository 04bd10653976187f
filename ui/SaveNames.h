#pragma once
// How titles and messages name a save and its copies: the full path with the home as "~",
// local times, and a line cut in the middle only where it cannot fit.

#include <QString>

#include <chrono>
#include <filesystem>
#include <string>

class QFontMetrics;

// The path with the home folder as "~".
QString ShownPath(const QString &path);
QString ShownPath(const std::string &path);

// "2026/12/20 13:15:00", in the local time zone.
QString LocalTime(std::chrono::system_clock::time_point moment);

// A copy by its local time and folder, then its file name on a line of its own.
QString CopyLines(const std::filesystem::path &copy);

// text as it fits in width, cut in the middle; whole when it fits.
QString FitMiddle(const QString &text, const QFontMetrics &metrics, int width);
