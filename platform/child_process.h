#pragma once
// Programs this program starts as helpers (the encoder's ffmpeg and its
// stream server) end with it: however it ends (its own close, a signal, a
// crash), the system sends each such child SIGTERM when this program is
// gone, so none keeps a port or a recording open after it.
//
// The signal is asked for in the child between fork and exec, after the
// child has changed to the user it is to run as (a change of user clears it).
//
// A child is ended without waiting on it through endInBackground(): the
// caller goes on at once and the process object goes once its process has
// ended. Whatever is still ending when the program closes is killed then.

#include <sys/types.h>

#include <memory>
#include <optional>

class QProcess;
class QString;

namespace snv {

// The user and group a child is to run as.
struct ChildUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Sets up proc (before its start) so that its child ends with this program,
// first taking the user `runAs` when given (only a program run by root can).
// A child that cannot take that user, or whose parent already ended, exits
// before running its program.
void endWithProgram(QProcess& proc, std::optional<ChildUser> runAs = std::nullopt);

// Ends proc's process without waiting for it: SIGTERM (with SIGCONT, so a
// stopped process can act on it), then SIGKILL when it has not ended
// `graceMs` later; a grace of 0 kills it at once. Its signals reach nobody
// from here on; the object is deleted once the process has ended. Runs on
// the user-interface thread.
void endInBackground(std::unique_ptr<QProcess> proc, int graceMs);

// How many processes of `program` (a path as given to QProcess) that
// endInBackground was given have not ended yet, looked at now.
int processesEnding(const QString& program);

}  // namespace snv
