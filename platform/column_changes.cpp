// The pre-update hook (with the values before and after each row change)
// is part of the SQLite library the program links; its declarations are
// given only when asked for.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "platform/column_changes.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/sqlitestmt.h"

namespace snv {

namespace {

struct Watch {
    QByteArray table;
    QStringList names;         // as asked for
    std::vector<int> columns;  // their places in the table
    long long count = 0;
};

// The watches of one connection. Kept for the life of the program (a
// handle freed and reused keeps its entry; the hook is installed again at
// each call), so the hook never points at freed memory.
struct Watches {
    std::vector<std::unique_ptr<Watch>> list;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<sqlite3*, Watches*>& registry() {
    static auto* m = new std::unordered_map<sqlite3*, Watches*>();
    return *m;
}

bool sameValue(sqlite3_value* a, sqlite3_value* b) {
    const int t = sqlite3_value_type(a);
    if (t != sqlite3_value_type(b)) return false;
    switch (t) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const void* pa = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void* pb = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int na = sqlite3_value_bytes(a);
        return na == sqlite3_value_bytes(b) && (na == 0 || std::memcmp(pa, pb, static_cast<size_t>(na)) == 0);
    }
    }
}

void onRowChange(void* arg, sqlite3* h, int op, const char* dbName, const char* table, sqlite3_int64, sqlite3_int64) {
    if (!dbName || !table || std::strcmp(dbName, "main") != 0) return;
    for (const auto& w : static_cast<Watches*>(arg)->list) {
        if (qstricmp(table, w->table.constData()) != 0) continue;
        if (op != SQLITE_UPDATE) {
            ++w->count;
            continue;
        }
        for (int c : w->columns) {
            sqlite3_value* before = nullptr;
            sqlite3_value* after = nullptr;
            if (sqlite3_preupdate_old(h, c, &before) != SQLITE_OK || sqlite3_preupdate_new(h, c, &after) != SQLITE_OK ||
                !before || !after || !sameValue(before, after)) {
                ++w->count;
                break;
            }
        }
    }
}

// The places of the named columns in the table (case ignored).
std::vector<int> placesOf(sqlite3* h, const QString& table, const QStringList& names) {
    std::vector<int> out;
    detail::Stmt st(h, QStringLiteral("SELECT cid, name FROM pragma_table_info(?1)"));
    if (!st) return out;
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
        for (const QString& n : names)
            if (n.compare(name, Qt::CaseInsensitive) == 0) out.push_back(sqlite3_column_int(st.get(), 0));
    }
    return out;
}

}  // namespace

std::optional<long long> ColumnChanges(sqlite3* h, const QString& table, const QStringList& columns) {
    if (!h) return std::nullopt;
    Watches* watches = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto& m = registry();
        auto it = m.find(h);
        if (it == m.end()) it = m.emplace(h, new Watches()).first;
        watches = it->second;
    }
    const QByteArray name = table.toUtf8();
    Watch* watch = nullptr;
    for (const auto& w : watches->list)
        if (w->table == name && w->names == columns) watch = w.get();
    // The columns' places are looked up at each call: a changed table is
    // watched by its present columns.
    std::vector<int> places = placesOf(h, table, columns);
    if (places.empty()) return std::nullopt;
    if (!watch) {
        watches->list.push_back(std::make_unique<Watch>(Watch{name, columns, {}, 0}));
        watch = watches->list.back().get();
    }
    watch->columns = std::move(places);
    sqlite3_preupdate_hook(h, onRowChange, watches);
    return watch->count;
}

}  // namespace snv
