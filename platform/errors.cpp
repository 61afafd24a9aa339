/*
 * Builds one "where: what" line and hands it to the newest SkipLog or, when none exists, to the
 * logger; g_log points at that newest log.
 */
#include "platform/errors.h"

#include "platform/logging.h"

namespace snv {

namespace {
SkipLog* g_log = nullptr;
}

SkipLog::SkipLog() : previous_(g_log) { g_log = this; }

// Logs must end in reverse order of creation, or g_log would be left pointing at a destroyed one.
SkipLog::~SkipLog() { g_log = previous_; }

namespace detail {

void reportSkip(const char* where, const char* what, const std::source_location& at) {
    const QString line = QString::fromUtf8(where ? where : "?") + QStringLiteral(": ") +
                         QString::fromUtf8(what ? what : "?");
    if (g_log) {
        g_log->entries_ << line;
        return;
    }
    Warning(line, at);
}

}  // namespace detail

void Notice(const char* where, const QString& what, std::source_location at) {
    const QString line = QString::fromUtf8(where ? where : "?") + QStringLiteral(": ") + what;
    if (g_log) {
        g_log->entries_ << line;
        return;
    }
    Notice(line, at);
}

}  // namespace snv
