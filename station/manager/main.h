#pragma once
// The station manager's start: the first of its own code to run and the
// only code that runs before the event loop.
//
// Main refuses a second copy on the install folder, gives the program-wide
// state its start values (the FTP accounts from the account file), shows the
// About window as a splash, gives a new install folder its station files,
// removes a copy of the program left in the earlier install folder, refuses
// to run when the main program is not installed or station\stid.txt is
// missing, reads the station id (making one at the first start), then loads
// and shows the main window and unloads the splash. From the splash on each
// statement that fails is skipped.
//
// The refusals end the program (EndProgram); the caller must not start the
// event loop then (see programEnded()).

#include <QString>

namespace snv {
class InstanceLock;
}

namespace snv::station {

// The program's title, the caption of its boxes.
inline QString StationTitle() { return QStringLiteral("Sonvare Music System Station Manager"); }

void Main();

// File > Exit is the program's one way out (end.h): SIGTERM, SIGINT, SIGHUP
// and the display server going away end the program through it, with
// nobody to answer (the encoders stopped first); called once before Main().
void closeProgramOnTerminationSignals();

// The id a station gets at its first start at `now`: "FM" and the day, the
// month, the hour, the minute and the second, each without leading zeros
// (5 March at 07:04:09 gives FM53749).
QString NewStationId(double now);

// The install folder's lock of the running station manager; null before Main.
InstanceLock* stationLock();
// Drops the lock (tests; the program keeps it to the end).
void releaseStationLock();

}  // namespace snv::station
