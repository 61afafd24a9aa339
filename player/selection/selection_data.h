#pragma once
// The engine's data seams over the database engine: the song table and its
// stored queries through the music database of the engine's cursor Data3,
// the category weights through a data control over DSearch, and the playlist
// table through a data control over Playlist.

#include "platform/database.h"
#include "platform/datacontrol.h"
#include "platform/recordset.h"
#include "player/selection/selection_seams.h"

namespace snv::selection {

// Stage queries and rows of `Recordings1` in the database Data3 names (the
// engine keeps the record source it points the cursor at). Each run of a
// record source has a recordset of its own, so a stage's rows stay valid
// while other queries (the chart intros) run; rows are read afresh, so each
// candidate is read with the edits made before it.
class RecordsetSongStore : public SongStore {
public:
    explicit RecordsetSongStore(DataControl& data3) : data3_(data3) {}

    std::unique_ptr<StageRows> run(const QString& recordSource) override;
    std::optional<SongRow> readRow(long long recId) override;
    bool writeFields(long long recId, const std::vector<FieldEdit>& edits) override;

private:
    bool openRow(long long recId);
    Database database();

    DataControl& data3_;
    Database db_;
    QString dbPath_;
    Recordset row_;  // the row last read or written, by key
};

// The category weights through a data control whose record source is DSearch.
class DataControlWeights : public CategoryWeights {
public:
    explicit DataControlWeights(DataControl& dsearch) : dsearch_(dsearch) {}
    bool refresh() override;
    int rowCount() override;
    Value type(int row) override;
    Value count(int row) override;
    bool setCount(int row, const QString& text) override;

private:
    bool at(int row);
    DataControl& dsearch_;
};

// The playlist table through a data control whose record source is Playlist.
class DataControlPlaylist : public PlaylistSource {
public:
    explicit DataControlPlaylist(DataControl& dataPL) : dataPL_(dataPL) {}
    std::vector<PlaylistEntry> entries() override;

private:
    DataControl& dataPL_;
};

}  // namespace snv::selection
