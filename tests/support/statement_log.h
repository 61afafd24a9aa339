#pragma once
// Which thread ran what on the database, in one order with the test's own
// events: while a StatementLog lives, every SQLite connection opened (by any
// thread) reports each statement it starts, with the thread, the connection
// and its file; the test puts its own events (a timer's turn) into the same
// order with mark(). The order is that of the log's lock, so "before" and
// "after" hold whatever the machine's load, unlike times on a clock.
//
// One log at a time. Connections opened before it are not seen.

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace snv::testing {

class StatementLog {
public:
    struct Entry {
        long long order = 0;
        std::thread::id thread;
        std::uintptr_t connection = 0;
        QString file;    // the connection's main database file
        QByteArray sql;  // as written, parameters unbound
    };

    StatementLog() {
        {
            const std::lock_guard<std::mutex> hold(lock());
            current() = this;
        }
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&opened));
    }
    ~StatementLog() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&opened));
        // A connection opened meanwhile may still report: it finds no log.
        const std::lock_guard<std::mutex> hold(lock());
        current() = nullptr;
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // The next place in the order, for an event of the test's own.
    long long mark() {
        const std::lock_guard<std::mutex> hold(lock());
        return ++order_;
    }
    std::vector<Entry> entries() const {
        const std::lock_guard<std::mutex> hold(lock());
        return entries_;
    }

private:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static StatementLog*& current() {
        static StatementLog* log = nullptr;
        return log;
    }
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
        return SQLITE_OK;
    }
    static int traced(unsigned, void*, void* stmt, void* text) {
        auto* s = static_cast<sqlite3_stmt*>(stmt);
        sqlite3* db = sqlite3_db_handle(s);
        const char* file = sqlite3_db_filename(db, "main");
        const std::lock_guard<std::mutex> hold(lock());
        StatementLog* log = current();
        if (!log) return 0;
        log->entries_.push_back({++log->order_, std::this_thread::get_id(), reinterpret_cast<std::uintptr_t>(db),
                                 QString::fromUtf8(file ? file : ""), QByteArray(static_cast<const char*>(text))});
        return 0;
    }

    long long order_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace snv::testing
