/*
 * Serves the engine's three data interfaces from one object, so a test can set up rows, weights
 * and playlist entries directly and read back what the engine wrote. A stage query goes through
 * run, which filters the row map with selects, sorts by the keys from orderOf and returns a list
 * of RecIDs instead of copied rows. Each read through that result looks the row up again in the
 * map, so a later writeFields shows in the values but changes neither which rows are held nor
 * their order. The result refers to the map, so the library must outlive it.
 */
#pragma once
// A small music library held in memory for the engine's scenario tests: the
// song table with the stored queries the engine opens (their filters and
// orders: text ignoring case, empty values first), the category weights and
// the playlist table.

#include "player/selection/selection_seams.h"

#include <algorithm>
#include <map>

namespace snv::selection::fixtures {

class MemoryLibrary : public SongStore, public CategoryWeights, public PlaylistSource {
public:
    // Adds a row and returns its RecID (1, 2, 3 ... in the order added).
    long long add(SongRow row) {
        // The id overwrites whatever RecID the caller's row held. Map key and RecID field must
        // agree, because run builds its key list from the field and readAt looks rows up by the
        // map key.
        const long long id = nextId_++;
        row[song::RecID] = Value(id);
        rows_[id] = std::move(row);
        return id;
    }
    // Throws for an unknown id. The reference stays valid while more rows are added, since map
    // entries do not move.
    SongRow& row(long long id) { return rows_.at(id); }

    // ---- SongStore ----
    std::unique_ptr<StageRows> run(const QString& source) override {
        // Logged before the failure check, so a refused run is listed too.
        sources.push_back(source);
        if (failing) return nullptr;
        std::vector<const SongRow*> out;
        for (const auto& [id, r] : rows_)
            if (selects(source, r)) out.push_back(&r);
        const auto keys = orderOf(source);
        // The rows arrive in RecID order from the map, and the stable sort keeps that order for
        // ties and for sources without sort keys.
        std::stable_sort(out.begin(), out.end(), [&](const SongRow* a, const SongRow* b) {
            for (const auto& [ordinal, desc] : keys) {
                const int c = compareJet((*a)[ordinal], (*b)[ordinal]);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
        auto result = std::make_unique<Rows>(rows_);
        for (const SongRow* r : out) result->keys.push_back((*r)[song::RecID].toInt());
        return result;
    }
    std::optional<SongRow> readRow(long long id) override {
        const auto it = rows_.find(id);
        if (it == rows_.end()) return std::nullopt;
        return it->second;
    }
    bool writeFields(long long id, const std::vector<FieldEdit>& edits) override {
        const auto it = rows_.find(id);
        if (it == rows_.end()) return false;
        // Edits apply in order, so the last one wins if an ordinal occurs twice.
        for (const auto& e : edits) it->second[e.ordinal] = e.value;
        return true;
    }

    // ---- CategoryWeights (DSearch: name, weight, count) ----
    struct Weight {
        Value type;
        Value count;
    };
    std::vector<Weight> weights;
    bool refresh() override { return true; }
    int rowCount() override { return static_cast<int>(weights.size()); }
    Value type(int r) override { return weights.at(static_cast<size_t>(r)).type; }
    Value weight(int) override { return Value(); }  // the engine reads no weights
    Value count(int r) override { return weights.at(static_cast<size_t>(r)).count; }
    // A row index outside the list throws; it does not return false.
    bool setCount(int r, const QString& text) override {
        weights.at(static_cast<size_t>(r)).count = Value(text);
        return true;
    }

    // ---- PlaylistSource ----
    std::vector<PlaylistEntry> playlist;
    std::vector<PlaylistEntry> entries() override { return playlist; }

    std::vector<QString> sources;  // every record source run, in order
    // Makes run return null; readRow and writeFields still work.
    bool failing = false;

private:
    struct Rows : StageRows {
        explicit Rows(const std::map<long long, SongRow>& table) : table(table) {}
        const std::map<long long, SongRow>& table;
        std::vector<long long> keys;
        std::optional<SongRow> readAt(int pos) override {
            const auto key = keyAt(pos);
            if (!key) return std::nullopt;
            const auto it = table.find(*key);
            if (it == table.end()) return std::nullopt;
            return it->second;
        }
        int count() override { return static_cast<int>(keys.size()); }
        std::optional<long long> keyAt(int pos) override {
            if (pos < 0 || pos >= count()) return std::nullopt;
            return keys[static_cast<size_t>(pos)];
        }
        // Strictly before: a row equal to the key gives false. For key "250 b", "249 Band" gives
        // true and "250 Band" false, so the first false marks where a search by prefix should
        // start.
        std::optional<bool> sortsBefore(int pos, int ordinal, const QString& key) override {
            const auto row = readAt(pos);
            if (!row) return std::nullopt;
            return compareJet((*row)[ordinal], Value(key)) < 0;
        }
    };

    static bool positive(const Value& v) { return met(greater(numOf(v), 0.0)); }
    static bool textIs(const Value& v, const QString& t) {
        return !v.isNull() && v.toText().compare(t, Qt::CaseInsensitive) == 0;
    }

    // An unknown source name falls through every test and selects the whole table.
    static bool selects(const QString& source, const SongRow& r) {
        const QString s = source.toLower();
        if (s == "timed promo") return textIs(r[song::Source], "Timed Promo");
        if (s == "srequest") return positive(r[song::Sel]);
        if (s == "hotlist")
            return positive(r[song::T40]) || positive(r[song::C40]) || positive(r[song::D40]) ||
                   positive(r[song::AM40]);
        if (s == "bpsort" || s == "leastplayed" || s == "lastplay" || s == "normsel")
            return positive(r[song::ScheduleSelect]);
        if (s == "cdnow")
            return !r[song::Format].isNull() && r[song::Format].toText().startsWith("CD", Qt::CaseInsensitive);
        if (s == "special sort") return !r[song::Source].isNull() && !r[song::Source].toText().isEmpty();
        return true;  // "Title Sort", "recordings1"
    }

    // Each pair is an ordinal and a descending flag, main key first. For SRequest the highest Sel
    // comes first, and among equal Sel the oldest LastPlayed, with never played songs ahead.
    static std::vector<std::pair<int, bool>> orderOf(const QString& source) {
        const QString s = source.toLower();
        if (s == "srequest") return {{song::Sel, true}, {song::LastPlayed, false}};
        if (s == "bpsort") return {{song::Artist, false}, {song::LastPlayed, false}};
        if (s == "leastplayed") return {{song::TotalRequest, false}};
        if (s == "lastplay") return {{song::LastPlayed, false}};
        if (s == "cdnow") return {{song::Format, false}, {song::RecID, false}};
        if (s == "special sort") return {{song::Source, false}, {song::Title, false}};
        if (s == "title sort") return {{song::Title, false}};
        return {};
    }

    // Empty values first; text ignoring case; numbers by value.
    static int compareJet(const Value& a, const Value& b) {
        // Two empty values are equal, so the next sort key decides between them.
        if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
        if (a.kind() == Value::Kind::Text || b.kind() == Value::Kind::Text)
            return a.toText().compare(b.toText(), Qt::CaseInsensitive);
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    std::map<long long, SongRow> rows_;
    long long nextId_ = 1;
};

}  // namespace snv::selection::fixtures
