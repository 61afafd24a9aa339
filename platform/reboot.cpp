/*
 * Chooses the reboot command, hands it to the launcher, and holds the pointer to the service in
 * use.
 */
#include "platform/reboot.h"

#include <QProcess>

#include "platform/launcher.h"

namespace snv {

namespace {
CommandReboot g_real;
SystemReboot* g_reboot = &g_real;
}  // namespace

QStringList CommandReboot::command() {
    const QString configured = qEnvironmentVariable("SNV_REBOOT_COMMAND").trimmed();
    const QStringList words = QProcess::splitCommand(configured);
    // The list is never empty, so first() in reboot() has a program to take even when the variable
    // is blank.
    return words.isEmpty() ? QStringList{QStringLiteral("systemctl"), QStringLiteral("reboot")} : words;
}

bool CommandReboot::reboot() {
    const QStringList words = command();
    return launcher().start(words.first(), words.mid(1));
}

SystemReboot& systemReboot() { return *g_reboot; }

void setSystemReboot(SystemReboot* r) { g_reboot = r ? r : &g_real; }

}  // namespace snv
