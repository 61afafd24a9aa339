#pragma once
// Rebooting the computer at the end of a break. The real service runs the
// reboot command through the launcher in use, as a program and its argument
// list (never a shell): the command named by the environment variable
// SNV_REBOOT_COMMAND (its words split at blanks, double quotes grouping
// words), else "systemctl reboot". Tests install a recording double.

#include <QStringList>

namespace snv {

class SystemReboot {
public:
    virtual ~SystemReboot() = default;
    // Asks the system to reboot; false when the request was refused or could
    // not be made.
    virtual bool reboot() = 0;
};

class CommandReboot : public SystemReboot {
public:
    bool reboot() override;
    // The program and its arguments the reboot runs.
    static QStringList command();
};

// Records the requests; reboots nothing. `result` is what reboot() answers.
class RecordingReboot : public SystemReboot {
public:
    bool reboot() override {
        ++calls;
        return result;
    }
    int calls = 0;
    bool result = true;
};

// The service in use (the real one unless a test installed another).
SystemReboot& systemReboot();
// Installs a service; nullptr restores the real one. The caller keeps ownership.
void setSystemReboot(SystemReboot* r);

}  // namespace snv
