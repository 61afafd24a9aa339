#pragma once
// snviis.ini: the request intake settings, one item per line. The intake
// window reads and writes all 13 items (mailfrm.h); start-up only makes sure
// the file exists and reads its first two items.
//
//  1 Dir_On        True/False      6..10 the last five results (newest first)
//  2 Dir_AutoLoad  True/False     11 Dir_Line       last processed item
//  3 Dir_Interval  minutes        12 Dir_LineSaved  saved item number
//  4 "SNVMS Direct"               13 count of found requests
//  5 request file

#include <QString>

namespace snv {

// The file's name in the program's form (mapped through MapPath when used).
inline QString SnviisIniPath() { return QStringLiteral("c:\\ktrvsnv\\snviis.ini"); }

// Writes the 11-line file of a new install when the file is missing:
// "False", "False", "10", "SNVMS Direct", "Mymail.mbx", five times "None", "0".
// An existing file is left alone. False when a missing file could not be written.
bool WriteDefaultSnviis();

// Switches the intake on for the starts to come (items 1 and 2 "True": the
// intake window loads at start-up with its intake running), as a
// demonstration install does: the file is written as a new install's with
// those two items, or an existing file keeps its other items. False when it
// could not be written.
bool WriteSnviisIntakeOn();

// Items 1 and 2 as start-up takes them: the words True and False, or a number
// (true when not 0). A missing file or an item of another form gives false.
struct IntakeStartFlags {
    bool Dir_On = false;
    bool Dir_AutoLoad = false;
};
IntakeStartFlags ReadIntakeStartFlags();

// Item 12, the number of the last request item the intake processed, as the
// intake saved it; 0 when the file or the item is missing.
int ReadSnviisSavedLine();

}  // namespace snv
