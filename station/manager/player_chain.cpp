#include "station/manager/player_chain.h"

#include <QFile>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/transfer.h"
#include "shared/status_files.h"
#include "station/broadcast/station_fields.h"
#include "station/manager/player_files.h"
#include "station/manager/station_info_tab.h"
#include "station/manager/station_pages.h"
#include "station/state.h"

namespace snv::station {

namespace {

constexpr int kStepAsx = 1, kStepStation = 2, kStepM3u = 3, kStepRam = 4;

QString waitingMessage(int step) {
    switch (step) {
    case kStepAsx: return QStringLiteral("Cannot Make ASX file, Inet Still Executing");
    case kStepStation: return QStringLiteral("Cannot Make Station file, Inet Still Executing");
    case kStepM3u: return QStringLiteral("Waiting to Make M3U file, Inet Still Executing");
    default: return QStringLiteral("Waiting to Make RAM file, Inet Still Executing");
    }
}

QString fileName(const QString& localFile) { return localFile.mid(localFile.lastIndexOf(QLatin1Char('\\')) + 1); }

}  // namespace

bool PlayerChain::waiting(int step) {
    if (!transfer_.busy()) return false;
    view_.serverLabel(waitingMessage(step));
    return true;
}

void PlayerChain::failed(int step, const QString& why, bool chained) {
    SnvstState& st = state();
    if (step == kStepStation) {
        recordFailed(why, chained);
        return;
    }
    if (!chained) {
        // A record outside the chain goes again at the next status cycle.
        st.Stn_Upd = 1;
    } else if (st.Close_Req) {
        st.Pl_Step = st.kPlIdle;
    } else if (st.Pl_Step != st.kPlDue) {
        st.Pl_Step = step;
    }
    // The step put back waits for the next run of the web cycle; a newer
    // request of the whole chain (the broadcaster's 1) does not.
    if (chained) waitForCycle_ = st.Pl_Step == step;
    if (!why.isEmpty() && why != lastFailure_ && why != recordFailure_) Notice("player files", why);
    if (!why.isEmpty()) lastFailure_ = why;
}

void PlayerChain::recordFailed(const QString& why, bool chained) {
    SnvstState& st = state();
    // The listing folder is the network's, which an ordinary web space does
    // not have: the record's failure never holds back the playlists after
    // it. The chain goes on with snvmain.m3u (unless it has moved on, or the
    // broadcaster has asked for the whole chain again), and the record is
    // due again at the next status cycle.
    if (chained && st.Pl_Step == kStepStation) st.Pl_Step = kStepM3u;
    st.Stn_Upd = 1;
    // Said once, until the record is sent or fails for another reason.
    if (!why.isEmpty() && why != recordFailure_ && why != lastFailure_) Notice("player files", why);
    if (!why.isEmpty()) recordFailure_ = why;
}

bool PlayerChain::dueAtOnce() const { return state().Pl_Step == SnvstState::kPlDue && !waitForCycle_; }

void PlayerChain::succeeded(int step) {
    if (step == kStepStation) recordFailure_.clear();
    else lastFailure_.clear();
    const QString now = CDateText(Now());
    if (step == kStepAsx) view_.playerLabel(QStringLiteral("Last Update: ") + now);
    if (step == kStepStation) view_.stationLabel(QStringLiteral("Last Update: ") + now);
    if (step == kStepM3u) view_.playerLabel(QStringLiteral("Last M3U Update: ") + now);
    if (step == kStepRam) view_.playerLabel(QStringLiteral("Last RAM File Update: ") + now);
}

bool PlayerChain::send(int step, const QString& file, bool afterRunning, bool chained) {
    SnvstState& st = state();
    if (view_.webUpdateRunning()) {
        view_.stationLabel(QStringLiteral("Busy, No Update: ") + CDateText(Now()));
        return false;
    }
    // Without a server for account B nothing can be sent: the control is not asked.
    if (!UsableHost(StationAccount(st, st.kAccountB).host)) {
        failed(step, QStringLiteral("no FTP account set: the player files and the station record are not sent"),
               chained);
        return true;
    }
    view_.holdTick(true);
    st.Snd_File = file;
    st.Rmt_Name = fileName(file);
    st.Ftp_Acct = st.kAccountB;
    const QString keptDir = st.Rmt_Dir;
    if (step == kStepStation) st.Rmt_Dir = QStringLiteral("../sgraph/");
    // The send's completion reports the step; a station folder made instead does not.
    const TransferEngine::Started sent = transfer_.Snd_Stat(
        [this, step, file, chained](const TransferOutcome& o) {
            if (o.madeDir) return;
            if (o.ok) succeeded(step);
            else failed(step, file + QStringLiteral(" not sent: ") + o.text, chained);
        },
        afterRunning);
    st.Ftp_Acct = 1;
    // A station folder made instead keeps the folder Snd_Stat set.
    if (step == kStepStation && sent != TransferEngine::Started::Folder) st.Rmt_Dir = keptDir;
    if (sent == TransferEngine::Started::File) {
        if (chained) st.Pl_Step = step == kStepRam ? st.kPlIdle : step + 1;
    } else {
        failed(step, file + QStringLiteral(" could not be handed to the transfer control"), chained);
    }
    view_.holdTick(false);
    return true;
}

void PlayerChain::Make_Asx() {
    waitForCycle_ = false;
    SnvstState& st = state();
    if (waiting(kStepAsx)) return;
    const PageSettings s = StationPageSettings();
    const std::optional<PlayerStation> station = ReadPlayerStation(st.Host_Path + StationFieldsFile(), 4);
    bool built = false;
    if (station) {
        PlayerStream stream;
        stream.outsideStream = st.Enc_Speed == st.kSpeed3rdParty;
        stream.ref = st.Enc_Ref;
        stream.localLink = st.Stream.localLink;
        stream.internetLink = st.Stream.internetLink;
        stream.outsideLink = st.Stream.outsideLink;
        const PlayerFiles files = PlayerFileLines(s, st.Stn_Id, *station, stream);
        built = WriteLines(st.Host_Path + QStringLiteral("snvmain.asx"), files.asx, ItemWriter::Mode::Replace, true) &&
                WriteLines(st.Host_Path + QStringLiteral("snvmain.m3u"), files.m3u, ItemWriter::Mode::Replace, true) &&
                WriteLines(st.Host_Path + QStringLiteral("snvmain.ram"), files.ram, ItemWriter::Mode::Replace, true);
    }
    if (!built) {
        view_.serverLabel(QStringLiteral("Cannot Make ASX file"));
        failed(kStepAsx, QStringLiteral("the player playlists cannot be built (snvmain.txt missing or short, or a "
                                        "playlist cannot be written)"));
        return;
    }
    send(kStepAsx, QStringLiteral("snvmain.asx"));
}

void PlayerChain::Make_Station(bool pressed, bool afterRunning) {
    SnvstState& st = state();
    // The chain's own step, or a record of its own (a new song, the listener
    // limit), which leaves the chain where it is.
    const bool chained = st.Pl_Step == kStepStation;
    if (chained) waitForCycle_ = false;
    if (!afterRunning && waiting(kStepStation)) return;
    const PageSettings s = StationPageSettings();
    const QString record = st.Stn_Id + QStringLiteral(".snv");
    QString error;
    const std::optional<PlayerStation> station = ReadPlayerStation(st.Host_Path + StationFieldsFile(), 5);
    const std::optional<QStringList> status = ReadStatusItems(st.Host_Path + QStringLiteral("snvstat.txt"));
    std::optional<QStringList> lines;
    if (station && status) {
        RecordValues r;
        r.listenLink = PageListenLink(s, st.Stn_Id, st.Enc_Speed == st.kSpeed3rdParty);
        r.onAir = st.Enc_On == 1;
        r.time = CDateText(Time());
        r.listeners = st.Stream.listeners;
        r.maxListeners = view_.maxListeners();
        r.presetName = st.Enc_Name;
        lines = StationRecordLines(r, *station, *status);
    }
    if (!station) error = QStringLiteral("snvmain.txt is missing or short");
    else if (!lines) error = QStringLiteral("snvstat.txt is missing or short");
    else if (st.Stn_Id.trimmed().isEmpty()) error = QStringLiteral("no station id");
    else if (!WriteLines(st.Host_Path + record, *lines, ItemWriter::Mode::Replace, true))
        error = record + QStringLiteral(" cannot be written");
    st.Stn_Upd = 0;
    if (!error.isEmpty()) {
        const QString text = QStringLiteral(
            "Station Status Error! press the broadcast button - change your WEB PLAYER info - press the (U) button");
        // The tick runs this with nobody at the desk: the label says it and
        // the log notes it once until the reason changes; only the
        // operator's own press opens the box.
        view_.stationLabel(text);
        if (error != stationError_) Notice("Make_Station", error);
        stationError_ = error;
        if (pressed) MsgBox(text, vbOKOnly);
        // The chain's record: the playlists after it go on, and the record
        // is due again at the next status cycle.
        if (chained) recordFailed({}, true);
        return;
    }
    stationError_.clear();
    if (!view_.webUpdateRunning() && st.Req_Mode != 3) st.Req_Mode = 1;
    if (send(kStepStation, record, afterRunning, chained)) return;
    // The web update runs: the record waits.
    if (chained) st.Pl_Step = kStepStation;
    else st.Stn_Upd = 1;
}

void PlayerChain::Make_Mu() {
    waitForCycle_ = false;
    if (waiting(kStepM3u)) return;
    send(kStepM3u, QStringLiteral("snvmain.m3u"));
}

void PlayerChain::Make_Ra() {
    waitForCycle_ = false;
    if (waiting(kStepRam)) return;
    send(kStepRam, QStringLiteral("snvmain.ram"));
}

}  // namespace snv::station
