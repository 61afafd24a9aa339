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
#include <map>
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
// the record source of Data3.
//
// A record source run again gives the rows of its last run while nothing
// has changed them since: no row of the song table was added, removed or
// changed except by writes of this store that touch none of the columns the
// source's stored query names (its filter and its order), the schema is the
// same and no other connection has written. A pick writes play dates,
// counts and Sel, so the rotation query's rows (in table order, by Schedule
// Select) stay from pick to pick. A stored query over the song table alone
// keeps its ordered keys even across writes to the columns it names: each
// row written since is taken out and put back where the query's order now
// places it (found by halving, each step comparing two rows through the
// query itself), or left out when it no longer meets the query's condition,
// so the block party's rows (ordered by Last Played, which every pick
// writes) are not run again at each pick and come in the order a new run
// would give. Rows are read and written by key through prepared statements
// kept for the connection.
//
// Such a query's keys are not listed whole at a run: the run counts its
// rows and reads the keys a page at a time where they are asked for (a page
// read from the query's own order, so from its index), so a stage that
// takes the first acceptable rows, or starts at a random row, reads a few
// pages whatever the library's size. Rows searched by halving (sortsBefore)
// read every key once. A write of this store to a column such a run names
// ends it (its next run counts again), unless its keys were read whole.
class RecordsetSongStore : public SongStore {
public:
    explicit RecordsetSongStore(ControlRef data3) : data3_(std::move(data3)) {}
    explicit RecordsetSongStore(DataControl& data3) : data3_([&data3]() -> DataControl& { return data3; }) {}
    ~RecordsetSongStore() override;

    std::unique_ptr<StageRows> run(const QString& recordSource) override;
    std::optional<SongRow> readRow(long long recId) override;
    bool writeFields(long long recId, const std::vector<FieldEdit>& edits) override;

private:
    // What tells that the song table may have changed: changes to its rows
    // on the program's connection, its highest key, commits of other
    // connections, schema changes.
    using Stamp = std::array<long long, 4>;
    // The keys of a run of a query over the song table alone: their count
    // and the pages read so far, or all of them.
    struct KeyWindow;
    struct KeptRun {
        // The rows through a recordset, or only their keys in order (a query
        // over the song table alone, read by key), whole or a page at a time.
        std::shared_ptr<Recordset> rows;
        std::shared_ptr<const std::vector<long long>> keys;
        std::shared_ptr<KeyWindow> window;
        // Rows written since the keys were placed, in any of the columns the
        // source names: their places are found again at the next run.
        std::vector<long long> moved;
        Stamp stamp{};
        // The song table's columns (by ordinal) the source names; none
        // known: any write makes the source run again.
        std::optional<std::vector<bool>> columns;
    };

    Database database();
    std::optional<Stamp> changeStamp();
    bool prepareStatements();
    void dropStatements();
    std::optional<std::vector<bool>> columnsOf(const QString& recordSource);
    // The song table's columns a query text names (nothing when it names
    // anything but them and plain words).
    std::optional<std::vector<bool>> columnsOfText(const QString& sql);
    // The key statements of a stored query over the song table alone (or of
    // the table itself); null for any other source.
    struct SourceStatements;
    SourceStatements* sourceStatements(const QString& recordSource);
    std::shared_ptr<const std::vector<long long>> runKeys(SourceStatements& source);
    bool placeMoved(KeptRun& run, SourceStatements& source);
    std::unique_ptr<StageRows> keyRows(std::shared_ptr<const std::vector<long long>> keys);
    std::shared_ptr<KeyWindow> countKeys(const QString& recordSource, SourceStatements& source,
                                         const std::optional<Stamp>& stamp);
    // Reads page `page` of a window's keys, or all of them; false when it fails.
    bool readPage(KeyWindow& window, int page);
    bool readAll(KeyWindow& window);
    // How many rows of a window's query sort before `key` in field `ordinal`
    // (empty values first), as sortsBefore compares.
    std::optional<int> countBefore(KeyWindow& window, int ordinal, const QString& key);
    // Notes the keys from place `first` on of the rows that do not sort
    // before `key`, a block of them.
    void readFrom(KeyWindow& window, int ordinal, const QString& key, int first);
    friend class KeyRows;

    ControlRef data3_;
    Database db_;
    QString dbPath_;
    std::map<QString, KeptRun> kept_;
    // Row counts by counting statement (queries with the same condition
    // share one), kept like the runs.
    struct KeptCount {
        Stamp stamp{};
        int count = 0;
        std::optional<std::vector<bool>> columns;
    };
    std::map<QString, KeptCount> counts_;
    // Statements by key, prepared on handle_ at schema version schema_.
    struct Statements;
    std::shared_ptr<Statements> stmts_;
    // What rows handed out reach of this store; cut off when it goes.
    struct Link {
        RecordsetSongStore* store = nullptr;
    };
    std::shared_ptr<Link> link_ = std::make_shared<Link>(Link{this});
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
