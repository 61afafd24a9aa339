#include "platform/child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

namespace snv {

void endWithProgram(QProcess& proc, std::optional<ChildUser> runAs) {
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    proc.setChildProcessModifier([parent, runAs] {
        if (runAs) {
            const gid_t gid = runAs->gid;
            if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(runAs->uid) != 0) ::_exit(127);
        }
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) ::_exit(127);
        // The parent ended before the signal was asked for.
        if (::getppid() != parent) ::_exit(127);
    });
}

}  // namespace snv
