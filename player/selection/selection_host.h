#pragma once
// The selection engine as the program hosts it: its cursor Data3 (a data
// control of the library editor window) and the data controls it reads of
// its neighbours (the category window's DSearch, the request page's DataPL)
// on the music database, the status displays it writes, the CD window's
// seek and the random source.
//
// Until a window hands over its control, the host uses one of its own over
// the same record source; the windows hand theirs over as ControlRefs, looked
// up at each use, so a window unloaded and loaded again is found afresh
// (startup/selection_windows.h does this for the program).

#include "platform/datacontrol.h"
#include "player/selection/selection_data.h"
#include "player/selection/selection_engine.h"

#include <functional>
#include <memory>

namespace snv::selection {

class SelectionHost {
public:
    SelectionHost();

    // Gives the cursor and the host's own data controls the music database
    // (DB_Path). A window's weights or playlist control gets it from the
    // window's load handler instead.
    void setDatabase(const QString& dbPath);

    SelectionEngine& engine() { return *engine_; }

    // The engine's cursor.
    DataControl& Data3() { return cursor_(); }

    // An empty ControlRef (or null display / random) puts back the host's own.
    void setCursorControl(ControlRef data3);
    void setWeightsControl(ControlRef dsearch);
    void setPlaylistControl(ControlRef dataPL);
    void setDisplay(SelectionDisplay* display);
    void setSeekTrack(std::function<void()> seek);
    void setRandom(RandomSource* random);
    // Every seam back to the host's own.
    void useOwnServices();

private:
    void rewire();

    DataControl ownData3_;
    DataControl ownWeights_;   // DSearch, until the category window holds it
    DataControl ownPlaylist_;  // Playlist, until the request page holds it
    ControlRef cursor_;
    ControlRef weightsControl_;
    ControlRef playlistControl_;
    std::unique_ptr<RecordsetSongStore> songs_;
    std::unique_ptr<DataControlWeights> weights_;
    std::unique_ptr<DataControlPlaylist> playlists_;
    MemorySelectionDisplay ownDisplay_;
    SeededRandom ownRandom_;
    SelectionServices services_;
    std::unique_ptr<SelectionEngine> engine_;
};

// The program's engine, on the program-wide state.
SelectionHost& selectionHost();

}  // namespace snv::selection
