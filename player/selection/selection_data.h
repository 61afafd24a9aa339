#pragma once
// The engine's data seams over the database engine: the song table and its
// stored queries through the music database of the engine's cursor Data3,
// the category weights through a data control over DSearch, and the playlist
// table through a data control over Playlist.

#include "platform/database.h"
#include "platform/datacontrol.h"
#include "platform/recordset.h"
#include "player/selection/selection_seams.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace snv::selection {

// A data control as the engine reaches it: looked up at each use, since a
// window that holds it may have been unloaded and loaded afresh since.
using ControlRef = std::function<DataControl&()>;

// Stage queries and rows of `Recordings1` in the database Data3 names (the
// engine keeps the record source it points the cursor at). Each run of a
// record source has a recordset of its own, so a stage's rows stay valid
// while other queries (the chart intros) run; rows are read afresh, so each
// candidate is read with the edits made before it. Each run also becomes
// the record source of Data3. A record source run again straight after its
// last run, with nothing written to the database in between, gives the same
// rows: the keys of that run are used again (a block pass of a chart pass
// asks for the block query twice).
class RecordsetSongStore : public SongStore {
public:
    explicit RecordsetSongStore(ControlRef data3) : data3_(std::move(data3)) {}
    explicit RecordsetSongStore(DataControl& data3) : data3_([&data3]() -> DataControl& { return data3; }) {}

    std::unique_ptr<StageRows> run(const QString& recordSource) override;
    std::optional<SongRow> readRow(long long recId) override;
    bool writeFields(long long recId, const std::vector<FieldEdit>& edits) override;

private:
    bool openRow(long long recId);
    Database database();

    // What tells that the database changed: row changes on the program's
    // connection, commits of other connections, schema changes.
    std::optional<std::array<long long, 3>> changeStamp();

    ControlRef data3_;
    Database db_;
    QString dbPath_;
    Recordset row_;  // the row last read or written, by key
    // The last run, and the database's change stamp when it was made.
    std::shared_ptr<Recordset> lastRun_;
    QString lastSource_;
    std::array<long long, 3> lastStamp_{};
};

// The category weights through a data control whose record source is DSearch.
class DataControlWeights : public CategoryWeights {
public:
    explicit DataControlWeights(ControlRef dsearch) : dsearch_(std::move(dsearch)) {}
    explicit DataControlWeights(DataControl& dsearch) : dsearch_([&dsearch]() -> DataControl& { return dsearch; }) {}
    bool refresh() override;
    int rowCount() override;
    Value type(int row) override;
    Value weight(int row) override;
    Value count(int row) override;
    bool setCount(int row, const QString& text) override;

private:
    bool at(int row);
    ControlRef dsearch_;
};

// The playlist table through a data control whose record source is Playlist.
class DataControlPlaylist : public PlaylistSource {
public:
    explicit DataControlPlaylist(ControlRef dataPL) : dataPL_(std::move(dataPL)) {}
    explicit DataControlPlaylist(DataControl& dataPL) : dataPL_([&dataPL]() -> DataControl& { return dataPL; }) {}
    std::vector<PlaylistEntry> entries() override;

private:
    ControlRef dataPL_;
};

}  // namespace snv::selection
