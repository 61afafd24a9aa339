#pragma once
// Skips and notices go through Qt's logging categories, one per subsystem,
// named after the folder of the source file that writes them:
//
//   snv.platform  snv.shared  snv.startup  snv.settings  snv.selection  snv.playout
//   snv.schedule  snv.requests  snv.library  snv.recorder
//   snv.manager (station manager)  snv.broadcast
//
// and "snv" for any other file. Skips are warnings, notices are infos. The
// operator filters them with Qt's rules, e.g.
// QT_LOGGING_RULES="snv.selection.warning=false". With the environment
// variable SNV_LOG_FILE set to a file name, every message is also appended to
// that file in the install folder (StartLogFile).
//
//     Notice(QStringLiteral("the players are stopped"));   // snv.playout, from player/playout/

#include <QLoggingCategory>
#include <QString>
#include <source_location>

namespace snv {

// The category of a source file (a path as the compiler names it, e.g.
// std::source_location::file_name()).
const QLoggingCategory& LogCategoryOf(const char* sourceFile);

// A notice of the program (something an operator may want to know, not a
// failure), in the category of the caller's file.
void Notice(const QString& text, std::source_location at = std::source_location::current());

// A warning (a skipped statement, a failed handler) in the category of the caller's file.
void Warning(const QString& text, std::source_location at = std::source_location::current());

// Appends every message from now on also to the file SNV_LOG_FILE names in
// the install folder (only the name counts: the file is always in the
// install folder), each line with the date, time, program name, category and
// level. Nothing when the variable is unset or empty. Standard error's lines
// begin with the program name from then on too (unless QT_MESSAGE_PATTERN
// says otherwise). The programs call it first thing. False (and a warning)
// when the file cannot be opened.
bool StartLogFile();
// Stops writing the file.
void StopLogFile();

}  // namespace snv
