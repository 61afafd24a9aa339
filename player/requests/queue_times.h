#pragma once
// The queue times: how long the items chosen for the players will play
// (Q_Len) and how long a newly requested song will therefore wait (Q_Ahead,
// Q_Len plus the open requests). Durations are date-time values in days.
// The request page's CheckTime reads the slots and the stored query
// "SRequest" and hands them here.

#include <vector>

#include "platform/value.h"
#include "player/state.h"

namespace snv {

// A request counted as one play from this many open requests on: a hot
// request (50) and a playlist song queued with 1000 + its order.
constexpr long long kOnePlayFromSel = 50;

// The play time of the slots from the player on air (slot Ply_Now) to slot
// 15 that hold a title: the item on air with its whole length, the song
// waiting behind its chart intro, the seventh player and the CD whenever
// they hold one. An unmeasured item (length 0) adds nothing.
double QueuedLength(const SlotTable& table, int plyNow);

// One row of "SRequest": ordinal 8 Sel and ordinal 58 Length.
struct OpenRequest {
    Value sel;
    Value length;
};

// Adds the expected play time of the open requests to *ahead, in order:
// Length times Sel, or once from kOnePlayFromSel on; a row without a
// positive Sel adds nothing. Throws snv::Failure at a requested row whose
// length cannot be read; *ahead then holds what was added before it.
void AddRequestedLength(const std::vector<OpenRequest>& requests, double* ahead);

}  // namespace snv
