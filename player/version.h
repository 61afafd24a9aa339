#pragma once
// The main program's version numbers, shown by the About window and in the
// main window's caption while the jukebox plays.

namespace snv {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

}  // namespace snv
