#pragma once
// The selection engine as the library editor window hosts it: the engine's
// cursor Data3 and the data controls it reads of its neighbours, on the music
// database. Until the category window and the request page exist, this host
// holds the data controls over DSearch and Playlist in their place; the
// windows that are built later hand over their own (setWeightsControl,
// setPlaylistControl), the main window and the loading window their status
// displays (setDisplay), and the CD window its seek (setSeekTrack).

#include "platform/datacontrol.h"
#include "player/selection/selection_data.h"
#include "player/selection/selection_engine.h"

#include <functional>
#include <memory>

namespace snv::selection {

class SelectionHost {
public:
    SelectionHost();

    // Gives the data controls the music database (DB_Path), as the windows'
    // load handlers do.
    void setDatabase(const QString& dbPath);

    SelectionEngine& engine() { return *engine_; }

    // The engine's cursor.
    DataControl& Data3() { return data3_; }

    void setWeightsControl(DataControl* dsearch);
    void setPlaylistControl(DataControl* dataPL);
    void setDisplay(SelectionDisplay* display);
    void setSeekTrack(std::function<void()> seek);
    void setRandom(RandomSource* random);

private:
    void rewire();

    DataControl data3_;
    DataControl ownWeights_;   // DSearch, until the category window holds it
    DataControl ownPlaylist_;  // Playlist, until the request page holds it
    DataControl* weightsControl_ = &ownWeights_;
    DataControl* playlistControl_ = &ownPlaylist_;
    RecordsetSongStore songs_{data3_};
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
