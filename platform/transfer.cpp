/*
 * Holds what transfer controls share: the settings and the factory hooks, each kept in a
 * function-local static made on first use, plus the checks and name rules for a request. A control
 * copies the settings when the factory makes it, so a later change reaches only controls made
 * afterwards.
 */
#include "platform/transfer.h"

#include <QUrl>

#include "platform/transfer_curl.h"

namespace snv {

TransferControl::~TransferControl() = default;

namespace {

TransferSettings& settingsSlot() {
    static TransferSettings s = [] {
        TransferSettings d;
        // The environment is read once, on the first access; setTransferSettings replaces the
        // whole struct, this path included.
        d.caFile = qEnvironmentVariable("SNV_FTP_CAFILE");
        return d;
    }();
    return s;
}

// The real control, with the settings in use when it is made.
TransferHooks programHooks() {
    return {[]() -> std::unique_ptr<TransferControl> { return std::make_unique<CurlTransfer>(transferSettings()); }};
}

HookSlot<TransferHooks>& hooksSlot() {
    static HookSlot<TransferHooks> hooks(programHooks);
    return hooks;
}

}  // namespace

TransferSettings transferSettings() { return settingsSlot(); }
void setTransferSettings(const TransferSettings& s) { settingsSlot() = s; }

QString TransferUrl(const QString& host, const QString& remotePath) {
    QString url = QStringLiteral("ftp://") + host + QLatin1Char('/');
    QString path = remotePath;
    if (path.startsWith(QLatin1Char('/'))) {
        url += QStringLiteral("%2F");
        path = path.mid(1);
    }
    // Splitting first keeps the separators out of the encoding, and the empty last segment of
    // "FM1/" keeps its final slash, which a list needs.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        if (i > 0) url += QLatin1Char('/');
        url += QString::fromLatin1(QUrl::toPercentEncoding(segments[i]));
    }
    return url;
}

bool UsableHost(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar c : host)
        if (c.isSpace() || c.unicode() < 0x20 || QStringLiteral("/@?#\\").contains(c)) return false;
    return true;
}

void CheckTransferRequest(const TransferRequest& request) {
    if (!UsableHost(request.account.host))
        throw TransferError(TransferError::kHostUnreachable, QStringLiteral("The host name is not usable"));
    const QString& remote = request.remotePath;
    // Names are put unencoded into command lines such as RNFR, where a line end would start
    // another command. "FM1/" has no name and passes only for List; "FM1" passes for the other
    // verbs but not for List.
    if (remote.contains(QLatin1Char('\r')) || remote.contains(QLatin1Char('\n')) ||
        (request.verb != TransferVerb::List && remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1).isEmpty()) ||
        (request.verb == TransferVerb::List && !remote.isEmpty() && !remote.endsWith(QLatin1Char('/'))) ||
        (request.verb == TransferVerb::Rename &&
         (request.renameTo.isEmpty() || request.renameTo.contains(QLatin1Char('/')) ||
          request.renameTo.contains(QLatin1Char('\r')) || request.renameTo.contains(QLatin1Char('\n')))))
        throw TransferError(0, QStringLiteral("The remote name is not usable"));
}

// Takes a bare name, as "FM1/x" would become ".FM1/x.part"; the result is the same each time, so a
// later cleanup session can find the file.
QString TransferTempName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".part"); }

TransferHooks transferHooks() { return hooksSlot().get(); }
void setTransferHooks(TransferHooks hooks) { hooksSlot().set(std::move(hooks)); }

std::unique_ptr<TransferControl> CreateTransferControl() { return hooksSlot().get().create(); }

}  // namespace snv
