// The player files and station record chain of the station manager's window:
// Make_Asx (step 1: the three playlists, snvmain.asx sent), Make_Station
// (step 2: the station record, sent to the listing folder "../sgraph/"),
// Make_Mu (step 3: snvmain.m3u) and Make_Ra (step 4: snvmain.ram), all over
// account B. The web cycle calls the step Pl_Step names.
//
// A step waits while the transfer control is busy, and keeps its step while
// the web update runs ("Busy, No Update: "). A started send moves Pl_Step on;
// the step's success text shows only when the transfer engine reports the
// send complete. A failed send puts Pl_Step back to its step (unless the
// broadcaster has meanwhile asked for the whole chain again), so the web
// cycle sends it again before the steps after it; while a close waits, a
// failed step ends the chain instead, so the window can close.

#include <QFile>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/status_files.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/page_settings.h"
#include "station/manager/player_files.h"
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

// The transfer control still busy: the step's waiting message, the step stays.
bool waiting(frmStationMgr& w, int step) {
    if (!w.Inet1().StillExecuting()) return false;
    w.Label10.setCaption(waitingMessage(step));
    return true;
}

QString fileName(const QString& localFile) { return localFile.mid(localFile.lastIndexOf(QLatin1Char('\\')) + 1); }

}  // namespace

void frmStationMgr::chainFailed(int step) {
    SnvstState& st = state();
    if (st.Close_Req) st.Pl_Step = st.kPlIdle;
    else if (st.Pl_Step != st.kPlDue) st.Pl_Step = step;
}

void frmStationMgr::chainSucceeded(int step) {
    const QString now = CDateText(Now());
    if (step == kStepAsx) WPlyrLabel.setCaption(QStringLiteral("Last Update: ") + now);
    if (step == kStepStation) Label18.setCaption(QStringLiteral("Last Update: ") + now);
    if (step == kStepM3u) WPlyrLabel.setCaption(QStringLiteral("Last M3U Update: ") + now);
    if (step == kStepRam) WPlyrLabel.setCaption(QStringLiteral("Last RAM File Update: ") + now);
}

bool frmStationMgr::chainSend(int step, const QString& file) {
    SnvstState& st = state();
    if (Timer2.Enabled()) {
        Label18.setCaption(QStringLiteral("Busy, No Update: ") + CDateText(Now()));
        return false;
    }
    Timer1.setEnabled(false);
    st.Snd_File = file;
    st.Rmt_Name = fileName(file);
    st.Ftp_Acct = st.kAccountB;
    const QString keptDir = st.Rmt_Dir;
    if (step == kStepStation) st.Rmt_Dir = QStringLiteral("../sgraph/");
    const long long before = web_.serial;
    Snd_Stat();
    st.Ftp_Acct = 1;
    const bool started = web_.serial != before && !web_.makingDir;
    // A station folder made instead keeps the folder Snd_Stat set.
    if (step == kStepStation && !(web_.serial != before && web_.makingDir)) st.Rmt_Dir = keptDir;
    if (started) {
        web_.chainSerial = web_.serial;
        web_.chainStep = step;
        st.Pl_Step = step == kStepRam ? st.kPlIdle : step + 1;
    } else {
        chainFailed(step);
    }
    Timer1.setEnabled(true);
    return true;
}

void frmStationMgr::Make_Asx() {
    SnvstState& st = state();
    if (waiting(*this, kStepAsx)) return;
    const PageSettings s = infoPageSettings();
    const std::optional<PlayerStation> station = ReadPlayerStation(st.Host_Path + StationFieldsFile(), 4);
    bool built = false;
    if (station) {
        EncRep& enc = EncRep::instance();
        PlayerStream stream;
        stream.outsideStream = st.Enc_Speed == st.kSpeed3rdParty;
        stream.ref = st.Enc_Ref;
        stream.localLink = enc.Label3.Caption();
        stream.internetLink = enc.Label4.Caption();
        stream.outsideLink = enc.Text6.Text();
        const PlayerFiles files = PlayerFileLines(s, st.Stn_Id, *station, stream);
        built = WriteLines(st.Host_Path + QStringLiteral("snvmain.asx"), files.asx, ItemWriter::Mode::Replace, true) &&
                WriteLines(st.Host_Path + QStringLiteral("snvmain.m3u"), files.m3u, ItemWriter::Mode::Replace, true) &&
                WriteLines(st.Host_Path + QStringLiteral("snvmain.ram"), files.ram, ItemWriter::Mode::Replace, true);
    }
    if (!built) {
        Label10.setCaption(QStringLiteral("Cannot Make ASX file"));
        chainFailed(kStepAsx);
        return;
    }
    chainSend(kStepAsx, QStringLiteral("snvmain.asx"));
}

void frmStationMgr::Make_Station() {
    SnvstState& st = state();
    if (waiting(*this, kStepStation)) return;
    const PageSettings s = infoPageSettings();
    const QString record = st.Stn_Id + QStringLiteral(".snv");
    QString error;
    const std::optional<PlayerStation> station = ReadPlayerStation(st.Host_Path + StationFieldsFile(), 5);
    const std::optional<QStringList> status = ReadStatusItems(st.Host_Path + QStringLiteral("snvstat.txt"));
    std::optional<QStringList> lines;
    if (station && status) {
        EncRep& enc = EncRep::instance();
        RecordValues r;
        r.listenLink = PageListenLink(s, st.Stn_Id, st.Enc_Speed == st.kSpeed3rdParty);
        r.onAir = st.Enc_On == 1;
        r.time = CDateText(Time());
        r.listeners = enc.Listeners.Caption();
        r.maxListeners = Val(Combo4.Text());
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
        if (stationErrorShown_) {
            Notice("Make_Station", error);
        } else {
            stationErrorShown_ = true;
            MsgBox(QStringLiteral("Station Status Error! press the broadcast button - change your WEB PLAYER info - "
                                  "press the (U) button"),
                   vbOKOnly);
        }
        if (st.Close_Req) st.Pl_Step = st.kPlIdle;
        return;
    }
    stationErrorShown_ = false;
    if (!Timer2.Enabled() && st.Req_Mode != 3) st.Req_Mode = 1;
    if (!chainSend(kStepStation, record)) st.Pl_Step = kStepStation;
}

void frmStationMgr::Make_Mu() {
    if (waiting(*this, kStepM3u)) return;
    chainSend(kStepM3u, QStringLiteral("snvmain.m3u"));
}

void frmStationMgr::Make_Ra() {
    if (waiting(*this, kStepRam)) return;
    chainSend(kStepRam, QStringLiteral("snvmain.ram"));
}

}  // namespace snv::station
