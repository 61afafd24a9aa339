#include "shared/help_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/itemfile.h"
#include "platform/paths.h"

namespace snv {

namespace {

QStringList page(const QString& title, const QStringList& body) {
    QStringList lines{QStringLiteral("<html>"),
                      QStringLiteral("<head><title>") + title + QStringLiteral("</title></head>"),
                      QStringLiteral("<body>"), QStringLiteral("<h2>") + title + QStringLiteral("</h2>")};
    lines << body << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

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

}  // namespace

bool EnsureHelpPages() {
    bool ok = true;
    const std::pair<QString, QStringList> pages[] = {{BroadcastHelpPath(), broadcastHelp()},
                                                     {StationHelpPath(), stationHelp()}};
    for (const auto& [path, lines] : pages) {
        const QFileInfo file(MapPath(path));
        if (file.exists()) continue;
        ok = QDir().mkpath(file.absolutePath()) && WriteLines(path, lines, ItemWriter::Mode::Replace, true) && ok;
    }
    return ok;
}

}  // namespace snv
