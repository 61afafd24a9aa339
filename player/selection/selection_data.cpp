#include "player/selection/selection_data.h"

#include "platform/sqlitestmt.h"

namespace snv::selection {

namespace {

class RecordsetRows : public StageRows {
public:
    explicit RecordsetRows(std::shared_ptr<Recordset> rs) : rs_(std::move(rs)) {}
    int count() override { return static_cast<int>(rs_->RecordCount()); }
    std::optional<long long> keyAt(int pos) override {
        if (pos < 0 || pos >= count() || !rs_->setAbsolutePosition(pos)) return std::nullopt;
        const long long key = rs_->bookmark();
        if (key < 0) return std::nullopt;
        return key;
    }
    std::optional<SongRow> readAt(int pos) override {
        const std::vector<Value> values = rs_->rowAt(pos);
        if (values.empty()) return std::nullopt;
        SongRow row;
        const size_t n = std::min(values.size(), static_cast<size_t>(song::Count));
        for (size_t i = 0; i < n; ++i) row.f[i] = values[i];
        return row;
    }

    std::optional<bool> sortsBefore(int pos, int ordinal, const QString& key) override {
        const auto rowKey = keyAt(pos);
        if (!rowKey || ordinal < 0 || ordinal >= rs_->fieldCount()) return std::nullopt;
        // The database compares, with the column's own collation, as it
        // ordered the query.
        const QString field = detail::quoteIdentifier(rs_->fieldName(ordinal));
        Database db = rs_->database();
        const auto before = db.scalar(
            QStringLiteral("SELECT %1 IS NULL OR %1 < ?1 FROM [Recordings1] WHERE rowid = ?2").arg(field),
            {Value(key), Value(*rowKey)});
        if (!before || before->isNull()) return std::nullopt;
        return before->toInt() != 0;
    }

private:
    std::shared_ptr<Recordset> rs_;
};

const QString kByKey = QStringLiteral("SELECT * FROM [Recordings1] WHERE [RecID] = ?");

}  // namespace

Database RecordsetSongStore::database() {
    const QString path = data3_().DatabaseName();
    if (!db_.isOpen() || path != dbPath_) {
        // The name may be in the program's Windows form (c:\ktrvsnv\dj1.mdb);
        // the engine maps it and tells a file on another computer by it.
        db_ = Database::open(path);
        dbPath_ = path;
        row_.close();
        lastRun_.reset();
    }
    return db_;
}

std::optional<std::array<long long, 3>> RecordsetSongStore::changeStamp() {
    const auto others = db_.scalar(QStringLiteral("PRAGMA data_version"));
    const auto schema = db_.scalar(QStringLiteral("PRAGMA schema_version"));
    if (!others || !schema || !db_.handle()) return std::nullopt;
    return std::array<long long, 3>{static_cast<long long>(sqlite3_total_changes64(db_.handle())), others->toInt(),
                                    schema->toInt()};
}

std::unique_ptr<StageRows> RecordsetSongStore::run(const QString& recordSource) {
    Database db = database();
    if (!db.isOpen()) return nullptr;
    data3_().setRecordSource(recordSource);
    const auto stamp = changeStamp();
    if (lastRun_ && stamp && recordSource == lastSource_ && *stamp == lastStamp_)
        return std::make_unique<RecordsetRows>(lastRun_);
    auto rs = std::make_shared<Recordset>();
    lastRun_.reset();
    if (!rs->open(db, recordSource)) return nullptr;
    if (stamp) {
        lastRun_ = rs;
        lastSource_ = recordSource;
        lastStamp_ = *stamp;
    }
    return std::make_unique<RecordsetRows>(std::move(rs));
}

bool RecordsetSongStore::openRow(long long recId) {
    Database db = database();
    if (!db.isOpen()) return false;
    if (!row_.open(db, kByKey, {Value(recId)})) return false;
    return row_.hasCurrentRow();
}

std::optional<SongRow> RecordsetSongStore::readRow(long long recId) {
    if (!openRow(recId)) return std::nullopt;
    SongRow row;
    const int n = std::min(row_.fieldCount(), static_cast<int>(song::Count));
    for (int i = 0; i < n; ++i) row[i] = row_.value(i);
    return row;
}

bool RecordsetSongStore::writeFields(long long recId, const std::vector<FieldEdit>& edits) {
    if (!openRow(recId) || !row_.Edit()) return false;
    for (const auto& e : edits) {
        if (!row_.setValue(e.ordinal, e.value)) {
            row_.CancelUpdate();
            return false;
        }
    }
    return row_.Update();
}

bool DataControlWeights::refresh() { return dsearch_().Refresh(); }

int DataControlWeights::rowCount() {
    Recordset& rs = dsearch_().Recordset();
    return rs.isOpen() ? static_cast<int>(rs.RecordCount()) : 0;
}

bool DataControlWeights::at(int row) {
    Recordset& rs = dsearch_().Recordset();
    return rs.isOpen() && rs.setAbsolutePosition(row);
}

Value DataControlWeights::type(int row) { return at(row) ? dsearch_().Recordset().value(1) : Value(); }

Value DataControlWeights::weight(int row) { return at(row) ? dsearch_().Recordset().value(2) : Value(); }

Value DataControlWeights::count(int row) { return at(row) ? dsearch_().Recordset().value(3) : Value(); }

bool DataControlWeights::setCount(int row, const QString& text) {
    if (!at(row)) return false;
    Recordset& rs = dsearch_().Recordset();
    if (!rs.Edit()) return false;
    if (!rs.setValue(3, Value(text))) {
        rs.CancelUpdate();
        return false;
    }
    return rs.Update();
}

std::vector<PlaylistEntry> DataControlPlaylist::entries() {
    std::vector<PlaylistEntry> out;
    if (!dataPL_().Refresh()) return out;
    Recordset& rs = dataPL_().Recordset();
    if (rs.RecordCount() == 0) return out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back({rs.value(1), rs.value(2), rs.value(6)});
    return out;
}

}  // namespace snv::selection
