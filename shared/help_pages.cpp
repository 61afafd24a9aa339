/*
 * Builds the text of four help documents as lists of lines and puts each on disk where it is
 * missing. Three HTML pages share one frame, and the legal text is plain lines without it. The two
 * public functions pair such texts with their paths and hand them to one helper, which checks for
 * the file, makes the folder and writes. Nothing is kept between calls, so the two can run
 * repeatedly and in either order. An existing file is never rewritten, so wording changed here
 * reaches only folders that lack the file.
 */
#include "shared/help_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/itemfile.h"
#include "platform/paths.h"

namespace snv {

namespace {

// Wraps the body lines in the HTML frame that the three pages share. The title goes in twice, as
// page title and as heading. Neither it nor the body is escaped, so a literal ampersand or
// less-than sign has to arrive already written as an entity.
QStringList page(const QString& title, const QStringList& body) {
    QStringList lines{QStringLiteral("<html>"),
                      QStringLiteral("<head><title>") + title + QStringLiteral("</title></head>"),
                      QStringLiteral("<body>"), QStringLiteral("<h2>") + title + QStringLiteral("</h2>")};
    // The closing tags come last, so a body must close the elements it opens itself. A body of n
    // lines gives n + 6 lines: four before it and two after.
    lines << body << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

// Each list entry becomes one line of the page. Neighbouring literals inside one QStringLiteral
// are joined by the compiler, so a long item stays a single entry and needs its own blank at each
// joint.
QStringList broadcastHelp() {
    return page(
        QStringLiteral("Broadcasting Help"),
        {QStringLiteral("<p>Press <b>Broadcast</b> on the FTP Setup tab to open the broadcasting window.</p>"),
         QStringLiteral("<ul>"),
         QStringLiteral("<li><b>28.8K</b>, <b>56K</b> and <b>ISDN</b> start a live stream at 20, 32 or 64 kb/s. "
                        "Choose the one your connection carries: 56K modem up to 2 listeners, ISDN up to 5, "
                        "cable up to 30.</li>"),
         QStringLiteral("<li><b>Custom</b> starts a stream with a profile of your own.</li>"),
         QStringLiteral("<li><b>3rd Party</b> publishes a stream made by an outside streaming program; enter its "
                        "exact IP address and port as the listen link.</li>"),
         QStringLiteral("<li><b>Stop Broadcasting</b> ends the stream.</li>"), QStringLiteral("</ul>"),
         QStringLiteral("<p>Fill in the Web Player Setup fields (station name, title, DJ name, e-mail, home page): "
                        "listeners see them in their player and on the station listing. Commas and double quotes "
                        "are not allowed.</p>"),
         QStringLiteral("<p>The <b>Auto Broadcast</b> list on the FTP Setup tab starts a broadcast by itself at "
                        "the next start of the station manager.</p>")});
}

// Same frame as the broadcasting page, with one flat list between two paragraphs. Tabs and buttons
// are named as fixed text, so a renamed caption has to be changed here by hand.
QStringList stationHelp() {
    return page(QStringLiteral("Station Manager Help"),
                {QStringLiteral("<p>The station manager schedules breaks for the Sonvare Music System and keeps the "
                                "station's web pages up to date.</p>"),
                 QStringLiteral("<ul>"),
                 QStringLiteral("<li><b>Break Sched</b> and <b>Break Options</b>: when a break starts and ends, and "
                                "what happens to the players.</li>"),
                 QStringLiteral("<li><b>Station Info</b>: the welcome, features, formats and links of your station "
                                "information page. <b>Preview</b> shows the page.</li>"),
                 QStringLiteral("<li><b>FTP Setup</b>: the web servers, the automatic web status update, the automatic "
                                "broadcast and the <b>Wizard</b>.</li>"),
                 QStringLiteral("<li><b>Web Schedule</b>: the status page header, the songs between updates and the "
                                "maximum number of listeners.</li>"),
                 QStringLiteral("</ul>"),
                 QStringLiteral("<p>The <b>Wizard</b> sets the connection, the automatic broadcast, the listener limit "
                                "and the status page header, then closes the station manager; the settings apply at "
                                "the next start.</p>")});
}

// Each section is a heading, an opening list tag, its items and a closing list tag, all separate
// entries. A section that is moved or removed must take both list tags along.
QStringList quickHelp() {
    // Makes one list item: the name in bold, a colon and a blank, then the text. The arguments are
    // char pointers, which QStringLiteral cannot take. fromLatin1 turns each byte into one
    // character, so a non-ASCII letter in a UTF-8 source would come out as two or more wrong ones.
    auto item = [](const char* name, const char* text) {
        return QStringLiteral("<li><b>") + QString::fromLatin1(name) + QStringLiteral("</b>: ") +
               QString::fromLatin1(text) + QStringLiteral("</li>");
    };
    return page(
        QStringLiteral("Sonvare Music System Quick Help"),
        {QStringLiteral("<p>The main program plays the station's music library around the clock: it chooses the "
                        "songs by category and rules, plays the listeners' requests and the scheduled breaks, and "
                        "mixes each song into the next at its cue points.</p>"),
         QStringLiteral("<h3>The jukebox page</h3>"),
         QStringLiteral("<ul>"),
         item("Run Juke Box (F12)",
              "starts the players; the jukebox page shows the song playing and the songs coming up next."),
         item("Pause (F2)", "pauses the jukebox; choose it again to go on."),
         item("Category Override (F5)", "chooses the categories to play in place of the schedule's."),
         QStringLiteral("</ul>"),
         QStringLiteral("<h3>Requests</h3>"),
         QStringLiteral("<ul>"),
         item("Request List (Ctrl+L)", "the request page: the library's songs, to be requested for play."),
         item("Auto Requests (F11)", "the request intake: takes in the requests that listeners send."),
         item("Web Request Page Wizard",
              "makes the data of the web request pages, which the station manager publishes; the program also "
              "does this each night between midnight and 1 am while it runs."),
         QStringLiteral("</ul>"),
         QStringLiteral("<h3>The library editor</h3>"),
         QStringLiteral("<ul>"),
         item("Program Director (F4)",
              "edits one song at a time: title, artist, categories, play limits, chart places and roles. Its "
              "Preview tab plays the song to set the start, mix-in, mix-out and end points and the volume."),
         item("Auto Add Wizard (Ctrl+W)",
              "the editor's folder wizard: adds the media files of a folder that are not in the library yet."),
         item("Find And Edit", "opens the editor on its Search tab."),
         QStringLiteral("</ul>"),
         QStringLiteral("<h3>Schedules and breaks</h3>"),
         QStringLiteral("<ul>"),
         item("Schedule (F3)", "which categories play at each hour of the week."),
         item("Advanced Sched", "the chart positions."),
         item("Music Category Setup (Ctrl+T)", "the categories and how often each plays."),
         item("Station Manager Plug In",
              "starts the station manager, which schedules the breaks (announcements and promos between songs) "
              "and keeps the station's web pages up to date."),
         QStringLiteral("</ul>"),
         QStringLiteral("<h3>The recorder</h3>"),
         QStringLiteral("<ul>"),
         item("Live Recorder (F8)", "the live recorder; start recording before the jukebox runs."),
         item("View/Hide CD Player (F6)", "shows or hides the CD player."),
         QStringLiteral("</ul>"),
         QStringLiteral("<h3>Settings and logs</h3>"),
         QStringLiteral("<ul>"),
         item("Setup (Ctrl+E)", "the program's settings."),
         item("Log Viewer", "opens a log file of the program, chosen in a file box, in the desktop's text viewer."),
         QStringLiteral("</ul>")});
}

// Does not go through page(), as the target is a .txt file. The empty strings are the blank lines
// between paragraphs, and each paragraph is one long entry without line breaks of its own.
QStringList legalInfo() {
    return {QStringLiteral("Sonvare Music System - Legal Information"),
            QString(),
            QStringLiteral("This program is provided as it is, without any warranty: whoever uses it does so at "
                           "their own risk."),
            QString(),
            QStringLiteral("The program plays, records and streams only what the station gives it. The rights to "
                           "that music and speech belong to their owners: playing it in public, broadcasting it or "
                           "streaming it on the internet usually needs licences from them or from the bodies that "
                           "collect for them. Getting those licences is the station's own task."),
            QString(),
            QStringLiteral("Requests and e-mail addresses that listeners send are kept in the station's files on "
                           "this computer; the station decides how long it keeps them and who may see them.")};
}

// Writes those of the count pages whose file is missing. A failure does not end the loop: the
// later pages still get their turn, and the result is false if one or more failed. With a count of
// 0 it is true.
bool ensure(const std::pair<QString, QStringList>* pages, size_t count) {
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        const auto& [path, lines] = pages[i];
        // The existence test and the folder need the mapped path, while WriteLines is given the
        // path in the program's form.
        const QFileInfo file(MapPath(path));
        // An existing file counts as success and its content is not looked at, so an empty or
        // outdated one stays too.
        if (file.exists()) continue;
        // ok has to stand last: && stops at the first false operand, so with ok in front one
        // failure would skip all later writes. If the first page fails and the second is written,
        // this gives true && true && false, so the failure is kept. mkpath goes first because a
        // file cannot be created in a missing folder; it also returns true when the folder is
        // already there.
        ok = QDir().mkpath(file.absolutePath()) && WriteLines(path, lines, ItemWriter::Mode::Replace, true) && ok;
    }
    return ok;
}

}  // namespace

bool EnsureHelpPages() {
    // Both texts are built before the check, even when both files exist. std::size takes the count
    // from the array, so a further page needs only a further row.
    const std::pair<QString, QStringList> pages[] = {{BroadcastHelpPath(), broadcastHelp()},
                                                     {StationHelpPath(), stationHelp()}};
    return ensure(pages, std::size(pages));
}

bool EnsureProgramHelp() {
    // One row is HTML and the other plain text; ensure() treats them alike, since each list
    // already holds the complete file.
    const std::pair<QString, QStringList> pages[] = {{QuickHelpPath(), quickHelp()}, {LegalInfoPath(), legalInfo()}};
    return ensure(pages, std::size(pages));
}

}  // namespace snv
