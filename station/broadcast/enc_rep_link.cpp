/*
 * Each hook looks up its window or network value when it is called, so nothing is cached here.
 * programHooks() builds that set and slot() holds the one in use. Callers fetch it through
 * encRepLinkHooks().
 */
#include "station/broadcast/enc_rep_link.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include "station/manager/frm_main.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/stm_help.h"

namespace snv::station {

namespace {

QString firstLocalAddress() {
    // The first match in the system's order wins, so with several network adapters that order
    // decides the result; IPv6 addresses are passed over.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

EncRepLinkHooks programHooks() {
    return {[](const QString& url) { frmMain::ShowPage(url); },
            [] { return STMHelp::isLoaded(); },
            [] {
                STMHelp& w = STMHelp::instance();
                w.setWindowState(vbNormal);
                w.SetFocus();
            },
            [] { return QHostInfo::localHostName(); },
            [] { return firstLocalAddress(); },
            []() -> std::optional<QString> {
                // An empty optional, unlike "0", means that no choice can be read now.
                if (!frmStationMgr::isLoaded()) return std::nullopt;
                return frmStationMgr::instance().Combo7.Text();
            },
            [](const QString& value) {
                if (frmStationMgr::isLoaded()) frmStationMgr::instance().Combo7.setText(value);
            }};
}

HookSlot<EncRepLinkHooks>& slot() {
    static HookSlot<EncRepLinkHooks> hooks(programHooks);
    return hooks;
}

}  // namespace

EncRepLinkHooks encRepLinkHooks() { return slot().get(); }

void setEncRepLinkHooks(EncRepLinkHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv::station
