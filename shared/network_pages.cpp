/*
 * Turns the server address from the environment into page addresses; the variable is read anew on
 * each call.
 */
#include "shared/network_pages.h"

#include <QtGlobal>

namespace snv {

QString networkServer() { return qEnvironmentVariable("SNV_NETWORK_URL").trimmed(); }

QString networkPageUrl(const QString& path) {
    QString server = networkServer();
    if (server.isEmpty()) return {};
    while (server.endsWith(QLatin1Char('/'))) server.chop(1);
    if (!server.contains(QLatin1String("://"))) server.prepend(QLatin1String("http://"));
    return server + path;
}

QString networkServerMissingMessage() {
    return QStringLiteral(
        "The address of the network's web server is not set, so this page cannot be opened. "
        "Set SNV_NETWORK_URL to the server's address (for example www.example.net) and start the program again.");
}

}  // namespace snv
