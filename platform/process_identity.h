#pragma once
// Who a process of this computer is, in a form one process can write into a
// record and another read back later: its program (the executable's path)
// and its start (this boot's id and the start in clock ticks after the
// boot). A process number alone names nobody once that process has ended:
// the system hands it to a later process, of any program, and after a
// restart of the computer to whatever starts at that point of the boot.

#include <QString>

namespace snv {

struct ProcessIdentity {
    QString program;  // "" when it cannot be read
    QString started;  // "<boot id> <ticks>"; "" when it cannot be read
};

// The identity of process pid as it stands now; both fields "" when there
// is no such process (or it has ended and waits for its parent).
ProcessIdentity processIdentity(long long pid);

enum class ProcessMatch {
    Same,     // pid is that process, still running
    Other,    // that process has ended: pid is free, or another process has it
    Unknown,  // the identity is empty, or pid's cannot be read
};

// Whether process pid of this computer is the process `who` names. A start
// of an earlier boot is an ended process; a program that differs (where
// both can be read) is another process, whatever its start.
ProcessMatch matchProcess(long long pid, const ProcessIdentity& who);

// The process's own name as the system shows it ("sqlite3", at most 15
// characters); "" when it cannot be read.
QString processName(long long pid);

// Another process of this computer that has the file open (a descriptor on
// it, whatever name it was opened by), or 0 when none is seen. Only the
// processes whose descriptors this one may look at count (those of the same
// user, or all of them for the superuser).
long long processWithFileOpen(const QString& path);

}  // namespace snv
