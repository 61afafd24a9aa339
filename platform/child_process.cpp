#include "platform/child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <vector>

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

namespace {

std::vector<QProcess*>& ending() {
    static std::vector<QProcess*> processes;
    return processes;
}

// At the program's close: what has not ended yet is killed and collected.
void killEnding() {
    const std::vector<QProcess*> left = std::exchange(ending(), {});
    for (QProcess* p : left) {
        p->disconnect();
        p->kill();
        p->waitForFinished(1000);
        delete p;
    }
}

}  // namespace

void endInBackground(std::unique_ptr<QProcess> owned, int graceMs) {
    if (!owned) return;
    QProcess* proc = owned.release();
    // Its owner hears nothing more of it.
    QObject::disconnect(proc, nullptr, nullptr, nullptr);
    if (proc->state() == QProcess::NotRunning) {
        proc->deleteLater();
        return;
    }
    static const bool registered = [] {
        qAddPostRoutine(killEnding);
        return true;
    }();
    (void)registered;
    ending().push_back(proc);
    QObject::connect(proc, &QProcess::finished, proc, [proc] {
        std::erase(ending(), proc);
        proc->deleteLater();
    });
    if (graceMs <= 0) {
        proc->kill();
        return;
    }
    proc->terminate();
    if (proc->processId() > 0) ::kill(static_cast<pid_t>(proc->processId()), SIGCONT);
    QTimer::singleShot(graceMs, proc, [proc] {
        if (proc->state() != QProcess::NotRunning) proc->kill();
    });
}

int processesEnding(const QString& program) {
    // Looked at now: a process that ended while no event ran counts as ended.
    const std::vector<QProcess*> now = ending();
    for (QProcess* p : now)
        if (p->state() == QProcess::NotRunning || p->waitForFinished(0)) std::erase(ending(), p);
    return static_cast<int>(
        std::count_if(ending().begin(), ending().end(), [&](QProcess* p) { return p->program() == program; }));
}

}  // namespace snv
