#pragma once
// What the selection engine needs of the rest of the program, as small
// interfaces: the song table through its stored queries (the engine's cursor
// `Data3`), the category weights (`DSearch`), the playlist table (`DataPL`),
// the status displays it writes, the CD player's seek and the random source.
// The windows that host these later implement them; tests use simple ones.

#include "player/selection/song_row.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace snv::selection {

// Positions first to end - 1 of a run of stage rows.
struct RowRange {
    int first = 0;
    int end = 0;
};

// The rows of one run of a record source, in the source's order.
class StageRows {
public:
    virtual ~StageRows() = default;
    virtual int count() = 0;
    // RecID of the row at a 0-based position; nullopt past the end.
    virtual std::optional<long long> keyAt(int pos) = 0;
    // The current values of the row at a position (read afresh, so with the
    // edits made since the run); nullopt past the end or for a deleted row.
    virtual std::optional<SongRow> readAt(int pos) = 0;
    // Whether field `ordinal` of the row at a position sorts before `key` as
    // the source's order compares that field (empty values first); nullopt
    // when the rows cannot tell, and then searches walk every row.
    virtual std::optional<bool> sortsBefore(int pos, int ordinal, const QString& key) {
        (void)pos, (void)ordinal, (void)key;
        return std::nullopt;
    }
    // What rowsWithLeft gives, found by the rows themselves at less cost
    // than halving; nullopt when they cannot (then rowsWithLeft halves).
    virtual std::optional<RowRange> rangeWithLeft(int ordinal, const QString& left, int chars) {
        (void)ordinal, (void)left, (void)chars;
        return std::nullopt;
    }
};

// For rows in ascending order of field `ordinal`: the positions outside of
// which no row's field has `left` as its first `chars` characters (case
// counts). Found by halving the rows, so with a few reads however long the
// query; all the rows when they cannot compare.
RowRange rowsWithLeft(StageRows& rows, int ordinal, const QString& left, int chars);

// The song table `Recordings1` and its stored queries.
class SongStore {
public:
    virtual ~SongStore() = default;
    // Runs a record source: a stored query name ("NormSel", "Special Sort",
    // ...) or the table itself ("recordings1", in its stored order). nullptr
    // when it cannot be run.
    virtual std::unique_ptr<StageRows> run(const QString& recordSource) = 0;
    // The current values of one row; nullopt when there is no such row.
    virtual std::optional<SongRow> readRow(long long recId) = 0;
    // Writes fields of one row (one edit, one update); false when it failed.
    virtual bool writeFields(long long recId, const std::vector<FieldEdit>& edits) = 0;
};

// The category weights `DSearch`: one row per category, ordinal 1 the
// category name, ordinal 2 the weight and ordinal 3 the current count, both
// as text ("99" = no limit). The schedule evaluation counts on the same rows.
class CategoryWeights {
public:
    virtual ~CategoryWeights() = default;
    // Re-reads the rows; false when they cannot be read.
    virtual bool refresh() = 0;
    virtual int rowCount() = 0;
    virtual Value type(int row) = 0;
    virtual Value weight(int row) = 0;
    virtual Value count(int row) = 0;
    virtual bool setCount(int row, const QString& text) = 0;
};

// One row of the table `Playlist`: ordinal 1 Song RecID, 2 Playlist RecID,
// 6 Play Order.
struct PlaylistEntry {
    Value songRecId;
    Value playlistRecId;
    Value playOrder;
};

class PlaylistSource {
public:
    virtual ~PlaylistSource() = default;
    // Every row of the table, in table order.
    virtual std::vector<PlaylistEntry> entries() = 0;
};

// The displays the engine writes: panels 5 to 8 of the main window's status
// bar (selections, charted selections, not found, requests) and the search
// line of the loading window.
class SelectionDisplay {
public:
    virtual ~SelectionDisplay() = default;
    virtual QString statusPanel(int panel) = 0;
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual void setSearchLine(const QString& text) = 0;
};

// Keeps the texts; stands in until the windows are built, and in tests.
class MemorySelectionDisplay : public SelectionDisplay {
public:
    QString statusPanel(int panel) override;
    void setStatusPanel(int panel, const QString& text) override;
    void setSearchLine(const QString& text) override;

    QString panels[9];
    QString searchLine;
    std::vector<QString> searchLines;  // every text written, in order
};

// Pseudo-random numbers in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(unsigned long long seed) : gen_(seed) {}
    // Seeded from the system's entropy source.
    SeededRandom();
    double next() override;

private:
    std::mt19937_64 gen_;
};

// Everything the engine is given by its host.
struct SelectionServices {
    SongStore* songs = nullptr;           // the engine's cursor Data3
    CategoryWeights* weights = nullptr;   // the category window's DSearch
    PlaylistSource* playlists = nullptr;  // the request page's DataPL
    SelectionDisplay* display = nullptr;  // main window panels, loading window
    RandomSource* random = nullptr;
    // The CD window's Seek_Trk: seeks the disc to CD_Track. Empty: no CD player.
    std::function<void()> seekTrack;
};

}  // namespace snv::selection
