#pragma once
// The developer tool snvdemo: a whole install folder with a demonstration
// library, so that a new install plays at once.
//
// A folder that holds none of the program's databases gets both of them as
// a first start makes them (Setup.mdb and dj1.mdb, db_files.h), with the
// settings row's "Automatically Run JukeBox On Startup" and "7th Player
// Option enabled" ticked, so the first start of the program is an ordinary
// start that plays the demonstration library by itself (untick it in the
// setup window) without silence at set changes, and the request intake
// switched on (Enabled and Auto Load in View > Auto Requests), so listener
// requests that reach newreq.snf are taken in. The tones go to
// <install folder>/demo and their rows into dj1.mdb. A folder set up before
// keeps its settings; its dj1.mdb (made when missing) gets the rows.

#include <QString>

namespace snv {

// Returns the number of songs added, or -1 with *error.
int MakeDemoInstall(int count, QString* error = nullptr);

}  // namespace snv
