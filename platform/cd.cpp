/*
 * Words the result codes for the operator and picks the drive behind the command strings. Both
 * choices wrap their backend in the same MciCdDevice, so parsing and replies do not depend on the
 * drive in use.
 */
#include "platform/cd.h"

#include <QtGlobal>

#include "platform/cd_mci.h"
#include "platform/cd_real.h"
#include "platform/cd_sim.h"

namespace snv {

// A code outside the list falls to the default, which puts the number into the text: 300 gives
// "Unknown device error 300." So the result is never empty.
QString cdErrorText(int code) {
    switch (code) {
    case CdErr::None: return QStringLiteral("The command was carried out.");
    case CdErr::UnrecognizedKeyword:
        return QStringLiteral("The command contains a word the device does not understand.");
    case CdErr::UnrecognizedCommand: return QStringLiteral("The device does not know this command.");
    case CdErr::Hardware:
        return QStringLiteral("The CD drive reported a problem. Make sure it is working and the disc is readable.");
    case CdErr::InvalidDeviceName: return QStringLiteral("The device is not open or is not known.");
    case CdErr::DeviceOpen: return QStringLiteral("The CD drive is already open under another name.");
    case CdErr::CannotLoadDriver:
        return QStringLiteral("The CD drive cannot be opened: no CD drive was found on this computer.");
    case CdErr::MissingCommandString: return QStringLiteral("No command was given.");
    case CdErr::MissingStringArgument: return QStringLiteral("A word of the command is missing its name.");
    case CdErr::BadInteger: return QStringLiteral("A number in the command is not valid.");
    case CdErr::MissingParameter: return QStringLiteral("The command is missing a value it needs.");
    case CdErr::DeviceNotReady:
        return QStringLiteral("The CD drive is not ready. Make sure a disc is in and the drive is closed.");
    case CdErr::Internal: return QStringLiteral("The CD player could not be started.");
    case CdErr::OutOfRange: return QStringLiteral("The track or position is outside the disc.");
    case CdErr::DuplicateAlias: return QStringLiteral("The name given to the device is already in use.");
    case CdErr::MissingDeviceName: return QStringLiteral("The command does not name a device.");
    case CdErr::BadTimeFormat: return QStringLiteral("The time format is not valid. Use tmsf or milliseconds.");
    default: return QStringLiteral("Unknown device error %1.").arg(code);
    }
}

// The environment is read at each call, so the variable must be set before the device is made; a
// device already made keeps the backend it was given and owns. Only the exact value 1 selects the
// simulated drive: unset, "true" or "01" all give the real one.
std::unique_ptr<CdDevice> CreateCdDevice() {
    if (qEnvironmentVariable("SNV_SIMULATED_CD") == QLatin1String("1")) {
        return std::make_unique<MciCdDevice>(std::make_unique<SimCdBackend>(simCdDrive()));
    }
    return std::make_unique<MciCdDevice>(std::make_unique<RealCdBackend>());
}

}  // namespace snv
