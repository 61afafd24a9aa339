#include "station/broadcast/enc_rep_link.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include "platform/errors.h"

namespace snv::station {

namespace {

QString firstLocalAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

EncRepLinkHooks programHooks() {
    return {[](const QString& url) {
                Notice("EncRep", QStringLiteral("help page (no help window in this build): ") + url);
            },
            [] { return false; }, [] {}, [] { return QHostInfo::localHostName(); }, [] { return firstLocalAddress(); }};
}

HookSlot<EncRepLinkHooks>& slot() {
    static HookSlot<EncRepLinkHooks> hooks(programHooks);
    return hooks;
}

}  // namespace

EncRepLinkHooks encRepLinkHooks() { return slot().get(); }

void setEncRepLinkHooks(EncRepLinkHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv::station
