#pragma once
// The automatic chart playlists that the nightly job rebuilds from the chart
// positions of the song table: one phase each, held in Daily_Job while it is
// built. Plain rules; the playlist editor of the request page applies them.
//
//   Daily_Job  playlist       chart column       positions taken
//   2          "TopRequest"   AM40 (requests)    days 1-4 of the month 1-75, other days 1-30
//   3          "TopDance"     D40                1-20
//   4          "TopCountry"   C40 (Hot AC)       1-40
//   5          "Top40 "       T40                1-40
//
// Only rows with an empty role (Source Null or "") take part: chart intro
// snippets carry their song's position but are left out. A song's order in
// its playlist is 1000 + its chart position.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace snv::charts {

// The nightly job's state (Daily_Job).
constexpr int kDailyDue = 0;         // the nightly job is due
constexpr int kDailyDone = 1;        // done today
constexpr int kDailyFirstPhase = 2;  // the first automatic playlist ...
constexpr int kDailyLastPhase = 5;   // ... and the last one
constexpr int kDailyClosing = 6;     // the closing step after the last playlist

// The order values start here; the engine queues a playlist's songs with
// Sel = 1000 + order value.
constexpr long long kChartOrderBase = 1000;

// True for Daily_Job 2 to 5.
bool isPhase(int dailyJob);
// The playlist's name of a phase ("" outside the phases).
QString phaseName(int dailyJob);
// The highest chart position a phase takes on the given day of the month (0
// outside the phases).
int phaseBound(int dailyJob, int dayOfMonth);
// The order value (1000 + position) of a song row (all columns of the song
// table) in the phase, or nothing when it is not in the phase's playlist.
std::optional<long long> chartOrder(const std::vector<Value>& row, int dailyJob, int dayOfMonth);

// The columns of the header made for a phase's missing playlist; the columns
// not named keep the table's defaults.
std::vector<std::pair<int, Value>> headerColumns(int dailyJob);

}  // namespace snv::charts
