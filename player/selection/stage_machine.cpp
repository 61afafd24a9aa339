// The engine's entry, its stage machine, the stage queries and the row scan.
#include "player/selection/selection_engine.h"

#include "platform/datetime.h"
#include "platform/text.h"

#include <cmath>

namespace snv::selection {

namespace {

const QString kTimedPromo = QStringLiteral("Timed Promo");
const QString kRequests = QStringLiteral("SRequest");
const QString kHotList = QStringLiteral("HotList");
const QString kBlock = QStringLiteral("BPSort");
const QString kLeastPlayed = QStringLiteral("LeastPlayed");
const QString kLastPlay = QStringLiteral("LastPlay");
const QString kNormal = QStringLiteral("NormSel");
const QString kCdNow = QStringLiteral("CDNow");
const QString kWholeTable = QStringLiteral("recordings1");

}  // namespace

SelectionEngine::SelectionEngine(Snv1State& state, const SelectionServices& services)
    : s_(state), fallbackRandom_(0x5eedULL) {
    setServices(services);
}

void SelectionEngine::setServices(const SelectionServices& services) {
    svc_ = services;
    if (!svc_.display) svc_.display = &fallbackDisplay_;
    if (!svc_.random) svc_.random = &fallbackRandom_;
}

void SelectionEngine::auto_run() {
    const int slot = s_.Ply_Ld;
    GetNew();
    if (s_.Sel_Found == 0) {
        // Nothing could be committed: the slot stays empty instead of taking
        // the previous item's path, and counts as not found.
        if (slot >= 1 && slot <= SlotTable::kSlots) s_.Sl_Table.clear(slot);
        bumpPanel(7);
        return;
    }
    if (s_.Sel_Retry == 0 && slot >= 1 && slot <= SlotTable::kSlots) {
        s_.Sl_Table.Sl_File[slot] = s_.Sel_File;
        s_.Sl_Table.Sl_State[slot] = kSlChosen;
        s_.Sl_Table.Sl_Done[slot] = 0;
    }
}

void SelectionEngine::GetNew() {
    pickedRequest_ = false;
    s_.Blk_Done = 0;
    s_.Blk_State = 0;
    s_.Sel_Found = 0;
    s_.Qry_Mode = kQryPromo;
    const bool seventh = s_.Ply_Ld == 14 && s_.Ply7_On == 1;
    if (seventh) s_.Qry_Mode = kQrySeventh;
    if (s_.Ply_Ld == 15) s_.Qry_Mode = kQryCd;
    GetQry();
    if (seventh) s_.Qry_Mode = kQryRotation;  // slot 14 begins with normal rotation
    s_.Hot_Srch = 0;

    for (int pass = 0; s_.Sel_Found == 0 && pass < kMaxPasses; ++pass) {
        // Block search: continue the current artist's block.
        if (data3Source_ == kBlock && s_.TwoFor_On) {
            s_.Blk_Full = blockFull() ? 1 : 0;
            if (s_.Blk_Full == 0) BP_Search();
        }
        // Row scan (the block query is walked only by the block search).
        if (s_.Qry_Empty == 0 && s_.Sel_Found == 0) rowScan();

        // Next stage.
        if (s_.Sel_Found == 0) {
            if (s_.Qry_Mode == kQryRotation && s_.Hot_Srch == 1) s_.Qry_Mode = kQryChart;
            s_.Qry_Mode += 1;
            if (s_.Qry_Mode == kQryRequest && s_.Req_Hold == 1) s_.Qry_Mode = kQryChart;
            if (s_.Qry_Mode == kQryRequest && s_.Req_Cnt >= 11) {
                // Many open requests: the request stage is left out once in three.
                s_.Req_Skip += 1;
                if (s_.Req_Skip > 2) {
                    s_.Qry_Mode = kQryChart;
                    s_.Req_Skip = 0;
                }
            }
            if (s_.Qry_Mode == kQryChart && (s_.TwoX_On == 0 || s_.Chart_Cnt > 0)) s_.Qry_Mode = kQryRotation;
            if (s_.Qry_Mode == kQryChart) {
                searchLine(QStringLiteral("Searching Hot List"));
                s_.Hot_Srch = 1;
                s_.Qry_Mode = kQryRotation;
            } else {
                s_.Hot_Srch = 0;
            }
            if (s_.Qry_Mode == kQryRotation && s_.Hot_Srch == 0 && s_.TwoFor_On && s_.Blk_Done == 0)
                searchLine(QStringLiteral("Block Party Search ") + s_.Blk_Artist + Str(s_.Blk_Cnt));
            if (s_.Qry_Mode == kQryRandom && s_.Hot_Srch == 0 && data3Source_ == kBlock) {
                // A failed block pass goes on with the rest of rotation.
                s_.Blk_Done = 1;
                s_.Qry_Mode = kQryRotation;
            }
        }

        if (s_.Sel_Found == 0 && s_.Qry_Mode == kQryRandom) {
            randomPick();
            if (s_.Sel_Found == 0) break;  // nothing drawable: give up
        }
        if (s_.Sel_Found == 0 && s_.Qry_Mode != kQryRandom && s_.Qry_Mode != kQryCdFallback) GetQry();
        if (s_.Sel_Found == 0 && s_.Qry_Mode == kQryCdFallback) {
            cdFallback();
            if (s_.Sel_Found == 0) break;  // no track of the disc to fall back on
        }
    }
}

bool SelectionEngine::blockFull() const {
    if (Weekday(Now()) == 3 && s_.TwoFor_Tue) return s_.Blk_Cnt >= 2;
    return s_.Blk_Cnt >= s_.Blk_Songs;
}

void SelectionEngine::GetQry() {
    s_.Qry_Empty = 0;
    QString source = data3Source_;
    switch (s_.Qry_Mode) {
    case kQryPromo: source = kTimedPromo; break;
    case kQryRequest: source = kRequests; break;
    case kQryRotation:
        if (s_.TwoFor_On && s_.Blk_Done == 0) {
            source = kBlock;
        } else if (s_.Hot_Srch == 1) {
            source = kHotList;
        } else if (s_.LP_Cnt > s_.LP_Every) {
            if (s_.LP_Alt != 0) {
                source = kLeastPlayed;
                s_.LP_Alt = 0;
            } else {
                source = kLastPlay;
                s_.LP_Alt = 1;
            }
        } else {
            source = kNormal;
        }
        break;
    case kQrySeventh: source = kNormal; break;
    case kQryCd: source = kCdNow; break;
    default: break;  // the record source stays as it is
    }
    data3Source_ = source;
    data3Rows_ = svc_.songs ? svc_.songs->run(source) : nullptr;
    if (!data3Rows_) return;  // the query cannot be run: nothing to scan

    const int n = data3Rows_->count();
    if (n <= 0) {
        s_.Qry_Empty = 1;
        if (source == kRequests) s_.Req_Pend = 0;
        if (s_.Qry_Mode == kQryRequest) s_.Pl_Rand = 0;  // a random playlist has played out
        return;
    }
    if (source == kRequests) {
        s_.Req_Pend = 1;
        s_.Req_Cnt = std::min(n, 32767);
    }
    // A random start row from 1 to n - 1, shifted by the seconds of the clock.
    const int r = static_cast<int>(std::floor(svc_.random->next() * (n - 1) + 1));
    const int sec = Second(Now());
    int k = r + sec;
    if (k > n - 1) k = r - sec;
    if (k < 1) k = r;
    s_.Qry_Start = k;
    if (s_.Qry_Mode == kQryRequest && s_.Pl_Rand == 0) s_.Qry_Start = 0;  // most requested first
    if (s_.Hot_Srch == 0 && s_.Qry_Mode == kQryRotation && s_.LP_Cnt > s_.LP_Every) {
        s_.Qry_Start = 0;
        s_.LP_Cnt = 0;
        searchLine(s_.LP_Alt == 0 ? QStringLiteral("Searching Least Played")
                                  : QStringLiteral("Search Least Frequent Play"));
    }
}

std::optional<SongRow> SelectionEngine::rowAt(int pos) {
    if (!data3Rows_ || pos < 0) return std::nullopt;
    return data3Rows_->readAt(pos);
}

void SelectionEngine::rowScan() {
    if (s_.Qry_Start == 0) s_.Qry_Start = 1;
    s_.Qry_Pos = s_.Qry_Start - 1;
    s_.Qry_Cnt = data3Rows_ ? data3Rows_->count() : 0;
    s_.CD_Pos = 0;
    if (data3Source_ == kBlock) return;

    // Upward from the start row, then downward from it. Each row is read
    // afresh, with the edits made while earlier rows were judged.
    while (s_.Sel_Found == 0 && s_.Qry_Pos < s_.Qry_Cnt) {
        if (auto row = rowAt(s_.Qry_Pos)) Chk_Slot(*row);
        s_.Qry_Pos += 1;
    }
    s_.Qry_Pos = s_.Qry_Start;
    while (s_.Sel_Found == 0 && s_.Qry_Pos >= 0) {
        if (auto row = rowAt(s_.Qry_Pos)) Chk_Slot(*row);
        s_.Qry_Pos -= 1;
    }
}

void SelectionEngine::Chk_Slot(const SongRow& row) {
    const int slot = s_.Ply_Ld;
    if (slot == 15 && s_.CD_Mix == kCdMixReady) {
        // Only tracks of the disc that waits to join the mix.
        const Value& format = row[song::Format];
        if (!format.isNull() && format.toText() == s_.CD_Key) {
            s_.CD_Pos = s_.Qry_Pos;
            judge(row);
        }
        return;
    }
    if (!isSpecial(row) && slot != 14) {
        judge(row);
        return;
    }
    if (slot == 12) return;  // the last slot of a set takes only normal songs
    if (slot == 14) {
        // The seventh player: songs longer than 30 s without fades.
        const auto length = numOf(row[song::Length]);
        const auto fadeIn = flagOf(row[song::FadeIn]);
        const auto fadeOut = flagOf(row[song::FadeOut]);
        if (length && toSeconds(*length) > 30 && fadeIn && !*fadeIn && fadeOut && !*fadeOut) judge(row);
        return;
    }
    judge(row);
}

void SelectionEngine::BP_Search() {
    if (!data3Rows_ || data3Rows_->count() <= 0) return;
    if (s_.Blk_Artist == QStringLiteral("a")) {
        s_.Blk_Done = 1;  // no block has started yet
        return;
    }
    if (s_.Qry_Empty == 1) return;
    s_.Qry_Cnt = data3Rows_->count();
    // The query is in Artist order: the walk starts where the block artist's
    // rows would begin and ends where they would be over, rather than reading
    // the whole library for them.
    const RowRange block = rowsWithLeft(*data3Rows_, song::Artist, s_.Blk_Artist, s_.Blk_Chars);
    s_.Qry_Pos = block.first;
    s_.Blk_State = 0;
    while (s_.Sel_Found == 0 && s_.Qry_Pos < block.end) {
        const auto row = rowAt(s_.Qry_Pos);
        if (row) {
            // Rows without an artist or title match nothing.
            const Value& artist = (*row)[song::Artist];
            const bool hasArtist = !artist.isNull();
            const QString a = hasArtist ? Left(artist.toText(), s_.Blk_Chars) : QString();
            if (s_.Blk_State == 1 && hasArtist && a != s_.Blk_Artist) {
                s_.Blk_State = 2;  // the block artist's rows are over
                break;
            }
            if (hasArtist && a == s_.Blk_Artist) {
                if (s_.Blk_State == 0) s_.Blk_State = 1;
                const Value& title = (*row)[song::Title];
                const bool hasTitle = !title.isNull();
                const QString t = hasTitle ? Left(title.toText(), s_.Blk_Chars) : QString();
                for (s_.Blk_Idx = 0; s_.Blk_Idx <= 4; ++s_.Blk_Idx) {
                    if (s_.Blk_Prev[s_.Blk_Idx] == a) {
                        s_.Blk_State = 2;  // the artist had one of the previous five blocks
                        break;
                    }
                    if (hasTitle && s_.Blk_Titles[s_.Blk_Idx] == t) s_.Blk_State = 3;
                }
                if (s_.Blk_State == 2) break;
                if (s_.Blk_State == 3) {
                    s_.Blk_State = 1;  // one of the last five titles: passed over
                } else {
                    Chk_Slot(*row);
                }
            }
        }
        s_.Qry_Pos += 1;
    }
    s_.Blk_Done = 1;
}

void SelectionEngine::randomPick() {
    data3Source_ = kWholeTable;
    data3Rows_ = svc_.songs ? svc_.songs->run(kWholeTable) : nullptr;
    const int n = data3Rows_ ? data3Rows_->count() : 0;
    if (n < 2) return;  // the first row is never drawn: nothing to draw

    auto commit = [this](int pos) {
        const auto row = rowAt(pos);
        if (!row) return false;
        const Value& path = (*row)[song::LongTitle];
        // A CD track row is never a random pick; a row without a path neither.
        if (path.isNull() || path.toText().startsWith(QStringLiteral("CD"))) return false;
        Load_AmTemps((*row)[song::RecID].toInt());
        s_.Wt_Reset = true;
        bumpPanel(7);
        s_.Sel_Found = 1;
        s_.Qry_Mode = kQryRandomMade;
        return true;
    };
    // Rows 1 to n - 1, drawn at random a bounded number of times; then the
    // first drawable row after a last random draw, so a table that has one is
    // never left without a pick.
    int r = 1;
    for (int draw = 0; draw < kRandomDraws; ++draw) {
        r = static_cast<int>(std::floor(svc_.random->next() * (n - 1) + 1));
        if (commit(r)) return;
    }
    for (int i = 1; i < n; ++i) {
        if (commit(1 + (r - 1 + i) % (n - 1))) return;
    }
}

void SelectionEngine::cdFallback() {
    // Data3 still holds the CD query; take the last track of the waiting disc
    // that the scan met, without the filter.
    const auto row = rowAt(s_.CD_Pos);
    if (!row) return;
    Load_AmTemps((*row)[song::RecID].toInt());
    s_.Wt_Reset = true;
    bumpPanel(7);
    s_.Sel_Found = 1;
}

}  // namespace snv::selection
