#pragma once
// The media sync settings: up to four sources, each an http URL of a media
// file to be copied to a local target file at up to four times of day. The
// settings are only stored; nothing fetches a source.
//
// station\wbsy.txt (below the install folder) holds exactly 45 items, one a
// line, each written through the shared quoting helper (ItemText), so any
// text reads back as one item:
//   1       the main window's box "Enable Syndicate file Download" (0 or 1)
//   2-5     URL of sources 1 to 4
//   6-9     target file of sources 1 to 4
//   10-41   16 slot pairs (slots 0-3 source 1, 4-7 source 2, ...): the slot's
//           box (0 or 1), then "#" and the slot's time ("#12:15:00 AM")
//   42-45   enable box of sources 1 to 4 (0 or 1)
// The file is written whole: a temporary file replaces it at the end, so a
// failed save leaves the previous file.

#include <QString>
#include <QStringList>

namespace snv::station {

inline constexpr int kSyncSources = 4;
inline constexpr int kSyncSlots = 16;
inline constexpr int kSlotsPerSource = 4;
inline constexpr int kSyncItems = 45;
// Positions (0-based) of the first item of each group in the file.
inline constexpr int kSyncUrlItem = 1, kSyncTargetItem = 5, kSyncSlotItem = 9, kSyncEnableItem = 41;

// The time that stands for no time at all.
inline QString NoSyncTime() { return QStringLiteral("11:59:59 PM"); }
// The file below the install folder.
inline QString MediaSyncFile() { return QStringLiteral("station\\wbsy.txt"); }
// The default source of every source box (a sample file on the network's
// media host) and the default target.
QString DefaultSyncUrl(int source = 1);
QString DefaultSyncTarget(int source = 1);

// The 97 entries of a time list: "12:00:00 AM" to "11:45:00 PM" every 15
// minutes (two-digit hour), then "11:59:59 PM".
QStringList SyncTimeList();

// Whether the text is a time of day: "hh:mm:ss AM/PM" as the lists show it,
// or any time text the platform reads (datetime.h); *dayFraction gets the time.
bool IsSyncTime(const QString& text, double* dayFraction = nullptr);
// True for a text that is a time of day equal to 11:59:59 PM.
bool IsNoSyncTime(const QString& text);

// The first rule a source URL breaks, "" when it keeps them all.
QString SyncUrlError(const QString& url);
// The first rule a target file breaks, "" when it keeps them all.
QString SyncTargetError(const QString& target);
// The message that disables an enabled source: the error, "Line was: " and
// the text (left out for an empty text), "Section#" with the source number
// in number form (" 2") directly followed by "will be disabled".
QString SyncDisableMessage(const QString& error, const QString& text, int source);

// Writes the 45 items whole; false (and the previous file left) on failure.
bool WriteMediaSync(const QString& path, const QStringList& items);
// The items of the file in order, at most 45; fewer when the file is short
// or missing (the reading stops at the first failure).
QStringList ReadMediaSync(const QString& path);

}  // namespace snv::station
