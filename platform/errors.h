#pragma once
// The long procedures (start-up, the ticks, the selection engine, ...) skip a
// statement that fails and go on with the next one. Wrap such a statement in
// Skip(); a condition that may fail goes through Met(), which counts a failed
// evaluation as not met, so the branch under it does not run either.
//
// A skipped statement is logged to stderr as "where: what"; it never shows a
// message box. Tests read what was skipped through a SkipLog.
//
//     Skip("Main: djbp.ini", [&] { BP_Read(); });
//     if (Met("Main: run mode", [&] { return !IsOnDriveC(st.DB_Path); })) st.Run_Mode = 1;

#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <utility>

namespace snv {

// A failure raised by the program's own code, for Skip() to catch.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& what) : std::runtime_error(what.toStdString()) {}
};
[[noreturn]] inline void Fail(const QString& what) { throw Failure(what); }

namespace detail {
void reportSkip(const char* where, const char* what);
}

// A log line about something the program mended or went around on its own
// ("where: what"); written and recorded as a skipped statement is, never a box.
void Notice(const char* where, const QString& what);
// The same line, for what an unattended path has to tell without a box, such
// as a recording that ended by itself.
inline void Note(const char* where, const QString& what) { Notice(where, what); }

// Runs the statement; false (and one log line) when it threw.
template <class F>
bool Skip(const char* where, F&& statement) {
    try {
        std::forward<F>(statement)();
        return true;
    } catch (const std::exception& e) {
        detail::reportSkip(where, e.what());
    } catch (...) {
        detail::reportSkip(where, "unknown failure");
    }
    return false;
}

// Evaluates a condition; false when it is false or could not be evaluated.
template <class F>
bool Met(const char* where, F&& condition) {
    bool result = false;
    Skip(where, [&] { result = static_cast<bool>(std::forward<F>(condition)()); });
    return result;
}

// While a SkipLog exists, skipped statements are recorded in it instead of
// being written to stderr. Logs nest: the newest one records.
class SkipLog {
public:
    SkipLog();
    ~SkipLog();
    SkipLog(const SkipLog&) = delete;
    SkipLog& operator=(const SkipLog&) = delete;

    // "where: what", one entry per skipped statement, oldest first.
    const QStringList& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    friend void detail::reportSkip(const char*, const char*);
    QStringList entries_;
    SkipLog* previous_ = nullptr;
};

}  // namespace snv
