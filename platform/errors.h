#pragma once
// The long procedures (start-up, the ticks, the selection engine, ...) skip a
// statement that fails and go on with the next one. Wrap such a statement in
// Skip(); a condition that may fail goes through Met(), which counts a failed
// evaluation as not met, so the branch under it does not run either.
//
// A skipped statement is logged as a warning "where: what" in the logging
// category of the calling file's subsystem (platform/logging.h); it never
// shows a message box. Tests read what was skipped through a SkipLog.
//
//     Skip("Main: djbp.ini", [&] { BP_Read(); });
//     if (Met("Main: run mode", [&] { return !IsOnDriveC(st.DB_Path); })) st.Run_Mode = 1;

#include <QString>
#include <QStringList>

#include <exception>
#include <source_location>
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
// `at` is the caller's place, whose subsystem is the log category.
void reportSkip(const char* where, const char* what, const std::source_location& at);
}  // namespace detail

// A log line about something the program mended or went around on its own
// ("where: what"); written and recorded as a skipped statement is, never a box.
// Recorded by a SkipLog like a skip; otherwise logged as a notice.
void Notice(const char* where, const QString& what, std::source_location at = std::source_location::current());

// Runs the statement; false (and one log line) when it threw.
template <class F>
bool Skip(const char* where, F&& statement, std::source_location at = std::source_location::current()) {
    try {
        std::forward<F>(statement)();
        return true;
    } catch (const std::exception& e) {
        detail::reportSkip(where, e.what(), at);
    } catch (...) {
        detail::reportSkip(where, "unknown failure", at);
    }
    return false;
}

// Evaluates a condition; false when it is false or could not be evaluated.
template <class F>
bool Met(const char* where, F&& condition, std::source_location at = std::source_location::current()) {
    bool result = false;
    Skip(
        where, [&] { result = static_cast<bool>(std::forward<F>(condition)()); }, at);
    return result;
}

// While a SkipLog exists, skipped statements are recorded in it instead of
// being logged. Logs nest: the newest one records.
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
    friend void detail::reportSkip(const char*, const char*, const std::source_location&);
    friend void Notice(const char*, const QString&, std::source_location);
    QStringList entries_;
    SkipLog* previous_ = nullptr;
};

}  // namespace snv
