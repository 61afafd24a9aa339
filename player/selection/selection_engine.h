#pragma once
// The selection engine: chooses the next item for one player slot.
//
// The caller puts the slot to fill (1 to 15) into Ply_Ld and calls auto_run.
// Inside, GetNew walks the stages (timed promos, requests, chart list, artist
// block, least-played turn, normal rotation, random pick; or the CD stage and
// its fallback for slot 15). Each stage is a stored query over the song
// table; its rows are offered one by one to the candidate filter, and the
// first row it takes is committed to the slot.
//
// The procedures keep the names they have as members of the library editor
// window, which hosts the engine and its cursor Data3. All engine state is
// program-wide (Snv1State); this object holds only the cursor's current
// record source and the services it was given.

#include "player/selection/selection_seams.h"
#include "player/state.h"

#include <memory>

namespace snv::selection {

class SelectionEngine {
public:
    SelectionEngine(Snv1State& state, const SelectionServices& services);
    // Hands the engine other services (a window that takes over a seam).
    void setServices(const SelectionServices& services);

    // Fills slot Ply_Ld, or queues a playlist's songs and sets Sel_Retry.
    // When nothing can be found the slot is emptied and counted as not found.
    // Callers go through FillSlot (fill_slot.h), which asks again after a
    // playlist header.
    void auto_run();

    // The stage machine (called by auto_run).
    void GetNew();
    // Points Data3 at the query of the current stage and prepares its scan.
    void GetQry();
    // Commits the row with this RecID to slot Ply_Ld.
    void Load_AmTemps(long long recId);

    // The record source Data3 was last pointed at.
    const QString& data3Source() const { return data3Source_; }

    // Upper bounds that keep every loop finite.
    static constexpr int kMaxPasses = 32;
    static constexpr int kRandomDraws = 64;

private:
    // Row scan and slot tests.
    void rowScan();
    void Chk_Slot(const SongRow& row);
    void BP_Search();
    void randomPick();
    void cdFallback();
    bool blockFull() const;
    std::optional<SongRow> rowAt(int pos);

    // Candidate filter and acceptance bookkeeping.
    void judge(const SongRow& row);
    void acceptRow(long long recId);
    void countCategories(const SongRow& row);
    void BP_Artist(const SongRow& row);
    void BP_Title(const SongRow& row);
    void bumpPanel(int panel);
    void searchLine(const QString& text);

    // Slot commit.
    void fillSlot(int slot, const SongRow& row);
    void Check_Lead();
    void Load_PL(const SongRow& header);

    Snv1State& s_;
    SelectionServices svc_;
    MemorySelectionDisplay fallbackDisplay_;
    SeededRandom fallbackRandom_;

    // The cursor Data3: its record source and the rows of its last run.
    QString data3Source_;
    std::unique_ptr<StageRows> data3Rows_;
    // The row being accepted was taken for an open request (its slot's Sl_Req).
    bool pickedRequest_ = false;
};

}  // namespace snv::selection
