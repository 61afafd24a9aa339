#pragma once
// The station manager's version numbers, shown by its About window.

namespace snv::station {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

}  // namespace snv::station
