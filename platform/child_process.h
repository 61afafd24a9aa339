#pragma once
// Programs this program starts as helpers (the encoder's ffmpeg and its
// stream server) end with it: however it ends (its own close, a signal, a
// crash), the system sends each such child SIGTERM when this program is
// gone, so none keeps a port or a recording open after it.
//
// The signal is asked for in the child between fork and exec, after the
// child has changed to the user it is to run as (a change of user clears it).

#include <sys/types.h>

#include <optional>

class QProcess;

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

}  // namespace snv
