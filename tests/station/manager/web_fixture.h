#pragma once
// The station manager's window with its web work: an installed station with a
// station id, a settings row (automatic status update on, one song between
// status pages), the status page header and status list, and the files of a
// web update in the install folder. The transfer control is the simulated one
// unless a test says otherwise.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/itemfile.h"
#include "platform/scheduler.h"
#include "platform/text.h"
#include "platform/transfer_sim.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/main_tick.h"
#include "tests/support/station_fixture.h"
#include "tests/support/text_lines.h"

namespace snv::testing {

// The items of an item-per-line file's bytes.
inline QStringList itemsOf(const QByteArray& bytes) {
    ItemReader r = ItemReader::fromBytes(bytes);
    QStringList items;
    QString item;
    while (!r.atEnd() && r.read(item)) items << item;
    return items;
}

class WebTest : public StationTest {
public:
    // The status list of the main program: a status line, ten songs, the one now playing and two more lines.
    static QByteArray statusList() {
        QByteArray b = "Playing requests\r\n";
        for (int i = 1; i <= 10; ++i) b += "Song " + QByteArray::number(i) + " - Artist\r\n";
        b += "Now Song - Now Artist\r\nOrbalink Plays All The Hits! Current Time: 12:00:00 PM\r\n"
             "Web requests are delayed 1hr due to RIAA rules\r\n";
        return b;
    }

protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        station::state().Stn_Id = QStringLiteral("FM53749");
    }
    // The settings row as a plain SQLite client would put it in.
    void settingsRow(bool webOn = true, int songs = 1, const char* header = "", const char* autoBroadcast = "0") {
        Database db = stationDb();
        ASSERT_TRUE(db.executeNative(
            "INSERT INTO \"Transfer\" (\"Name\", \"Power\", \"DOM1\", \"Type1\", \"StartProgName\", "
            "\"HostPath\") "
            "VALUES ('ftp.example', ?1, ?2, ?3, ?4, 'c:\\ktrvsnv\\')",
            {Value(webOn), Value(static_cast<long long>(songs)), Value(header), Value(autoBroadcast)}));
    }
    void pages() {
        writeFile(QStringLiteral("web/snvshdr.htm"), "<html><body>\r\n");
        writeFile(QStringLiteral("snvstat.txt"), statusList());
    }
    // Every file of a complete web update.
    void updateFiles(bool withList = true) {
        writeFile(QStringLiteral("web/req3.asp"), "asp");
        writeFile(QStringLiteral("web/left.htm"), "left");
        if (withList) writeFile(QStringLiteral("web/djstat.txt"), "Title,Artist\r\n");
        writeFile(QStringLiteral("station/sinfo.htm"), "sinfo");
        if (!exists(QStringLiteral("web/index.htm"))) writeFile(QStringLiteral("web/index.htm"), "index");
        if (!exists(QStringLiteral("web/newreq.txt"))) writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
    }
    void accounts(const TransferAccount& a, const TransferAccount& b) {
        station::SnvstState& st = station::state();
        st.Ftp_HostA = a.host;
        st.Ftp_UserA = a.user;
        st.Ftp_PassA = a.password;
        st.Ftp_HostB = b.host;
        st.Ftp_UserB = b.user;
        st.Ftp_PassB = b.password;
    }
    station::frmStationMgr& load() { return station::frmStationMgr::instance(); }
    // The first login done and both station folders made.
    static void loggedIn() {
        station::SnvstState& st = station::state();
        st.Login_State = 1;
        st.Mk_Dir = 0;
        st.Rmt_Dir = QStringLiteral("FM53749/");
    }
    // The station manager stopped and started again from its files: the
    // transfer under way lost, the exchange read again, the counters of a
    // new run and no login yet (the server path box back at "/").
    static void startedAgain(station::frmStationMgr& w) {
        w.transfer().cancel();
        w.requests().restartExchange();
        station::SnvstState& st = station::state();
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        st.Req_Lines = 0;
        st.Mk_Dir = 2;
        st.Login_State = 0;
        st.Rmt_Dir = QStringLiteral("/");
    }
};

// The real transfer control with short time limits, for the tests on the
// test FTP server; the defaults come back with the object.
struct ShortTransferTimes {
    ShortTransferTimes() {
        TransferSettings s;
        s.connectTimeoutMs = 2000;
        s.responseTimeoutMs = 2000;
        s.stallTimeoutMs = 3000;
        setTransferSettings(s);
    }
    ~ShortTransferTimes() { setTransferSettings({}); }
};

// Account B's folder as the simulated control's stand-in server: it does
// each request's work on its own files when the request starts.
struct StandInServer {
    // A refusal of the next requests of a verb whose remote path ends with
    // name ("" any): its code and text, the work done all the same or not
    // (a reply that says something else than what happened); code 0: the
    // request never ends by itself (its end is never seen).
    struct Refusal {
        TransferVerb verb;
        const char* name;
        long code;
        const char* text;
        int times = 1;
        bool workDone = false;
    };
    std::map<QString, QByteArray> files;  // remote path -> bytes
    std::deque<long> fail;                // codes for the next requests (0: served)
    std::vector<Refusal> refusals;
    bool noRenameOver = false;   // a rename over an existing file is refused (550)
    bool noRename = false;       // no rename rights: every rename is refused (550)
    long listCode = 0;           // lists fail with this code (550 refused; 450 "no files", as the control reports it)
    long sizeCode = 0;           // probes fail with this code whether the name is there or not (502, 550)
    bool listPrefixed = false;   // lists give each name with its folder in front
    std::set<QString> unlisted;  // names a list leaves out (a host that hides them)
    int refused = 0;             // requests refused by a rule of refusals

    // Sees each request first; an answer it gives is the request's.
    std::function<std::optional<SimTransferStep>(const TransferRequest&)> intercept;

    SimTransferStep operator()(const TransferRequest& r) {
        if (intercept)
            if (const std::optional<SimTransferStep> answer = intercept(r)) return *answer;
        SimTransferStep step;
        if (!fail.empty()) {
            step.code = fail.front();
            fail.pop_front();
            if (step.code) return step;
        }
        for (Refusal& f : refusals) {
            if (f.times <= 0 || f.verb != r.verb || !r.remotePath.endsWith(QLatin1String(f.name))) continue;
            --f.times;
            ++refused;
            if (f.workDone) serve(r);
            if (f.code == 0) step.holdMs = -1;
            step.code = f.code;
            step.info = QString::fromLatin1(f.text);
            return step;
        }
        return serve(r);
    }
    SimTransferStep serve(const TransferRequest& r) {
        SimTransferStep step;
        const auto missing = [&] {
            step.code = 550;
            step.info = QStringLiteral("No such file");
            return step;
        };
        const QString folder = r.remotePath.left(r.remotePath.lastIndexOf(QLatin1Char('/')) + 1);
        switch (r.verb) {
        case TransferVerb::Get: {
            if (!files.count(r.remotePath)) return missing();
            const QByteArray& bytes = files[r.remotePath];
            if (r.offset > bytes.size()) {
                step.code = 554;
                step.info = QStringLiteral("Invalid REST parameter.");
                return step;
            }
            const long long cap = transferSettings().getCap + r.capExtra;
            if (bytes.size() - r.offset > cap && !r.upToCap) {
                step.code = 63;
                step.info = QStringLiteral("The file is larger than the cap");
                return step;
            }
            QFile f(r.localPath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes.mid(r.offset, cap));
            break;
        }
        case TransferVerb::Send: {
            QFile f(r.localPath);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[r.remotePath] = f.readAll();
            break;
        }
        case TransferVerb::Probe:
            if (sizeCode) {
                step.code = sizeCode;
                step.info = QStringLiteral("No size.");
                return step;
            }
            if (!files.count(r.remotePath)) return missing();
            break;
        case TransferVerb::Peek:
            if (!files.count(r.remotePath)) return missing();
            break;
        case TransferVerb::Append: {
            QFile f(r.localPath);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[r.remotePath] += f.readAll();
            break;
        }
        case TransferVerb::Rename:
            if (noRename) {
                step.code = 550;
                step.info = QStringLiteral("Permission denied.");
                return step;
            }
            if (!files.count(r.remotePath)) return missing();
            if (noRenameOver && files.count(folder + r.renameTo)) {
                step.code = 550;
                step.info = QStringLiteral("Will not rename over an existing file.");
                return step;
            }
            files[folder + r.renameTo] = files[r.remotePath];
            files.erase(r.remotePath);
            break;
        case TransferVerb::Delete:
            if (!files.count(r.remotePath)) return missing();
            files.erase(r.remotePath);
            break;
        case TransferVerb::List: {
            if (listCode) {
                step.code = listCode;
                step.info = QStringLiteral("No list.");
                return step;
            }
            QByteArray names;
            for (const auto& [path, bytes] : files) {
                const QString name = path.mid(r.remotePath.size());
                if (path.startsWith(r.remotePath) && !name.contains(QLatin1Char('/')) && !unlisted.count(name))
                    names += (listPrefixed ? path : name).toUtf8() + "\r\n";
            }
            QFile f(r.localPath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(names);
            break;
        }
        default: break;
        }
        return step;
    }
    QByteArray& live() { return files["FM53749/newreq.txt"]; }
    bool has(const char* name) const { return files.count(QStringLiteral("FM53749/") + QLatin1String(name)) > 0; }
};

// The main program's part in a reset round, as the handshake words ask it
// (its intake's file rules, without its window): it takes the items of
// newreq.snf after those it took, writes "need" from 256 on and acts on
// "clear" at the start of a check, dropping what it had not taken.
struct MainStandIn {
    int line = 0;
    int resets = 0;  // times it acted on "clear"
    QStringList taken;
    void check(const QString& home) {
        const QString snf = home + QStringLiteral("/newreq.snf"), clr = home + QStringLiteral("/reqclear.snf");
        const auto processAll = [&] {
            ItemReader r(snf);
            QString item;
            int n = 0;
            while (r.read(item))
                if (++n > line) {
                    taken << item;
                    line = n;
                }
        };
        ItemReader w(clr);
        QString word;
        w.read(word);
        if (line > 255 && word == QLatin1String("clear")) {
            WriteLines(snf, {QStringLiteral("None")}, ItemWriter::Mode::Replace, true);
            line = 0;
            ++resets;
            QFile::remove(clr);
        }
        processAll();
        if (line > 255) WriteLines(clr, {QStringLiteral("need")}, ItemWriter::Mode::Replace, true);
    }
    // The requests taken: every item but the "None" of a fresh start.
    QStringList requests() const {
        QStringList out;
        for (const QString& t : taken)
            if (t != QLatin1String("None")) out << t;
        return out;
    }
};

// The web work on the simulated control and virtual time. The main tick's
// own web cycle is held off: the tests call Web_Check themselves.
class SimWebTest : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        accounts({QStringLiteral("a.example"), QStringLiteral("ua"), QStringLiteral("pa")},
                 {QStringLiteral("b.example"), QStringLiteral("ub"), QStringLiteral("pb")});
    }
    // The remote paths and hosts the control was asked for, as "host verb path".
    QStringList requests() const {
        QStringList out;
        if (!sim) return out;
        for (const TransferRequest& r : sim->requests) {
            const char* verb = r.verb == TransferVerb::MakeDir  ? "mkdir"
                               : r.verb == TransferVerb::Get    ? "get"
                               : r.verb == TransferVerb::Rename ? "rename"
                               : r.verb == TransferVerb::Delete ? "delete"
                               : r.verb == TransferVerb::List   ? "list"
                               : r.verb == TransferVerb::Probe  ? "probe"
                               : r.verb == TransferVerb::Append ? "append"
                               : r.verb == TransferVerb::Peek   ? "peek"
                                                                : "send";
            out << r.account.host.left(1) + QLatin1Char(' ') + QLatin1String(verb) + QLatin1Char(' ') + r.remotePath;
        }
        return out;
    }
    // The window with its transfer control made.
    station::frmStationMgr& load() {
        station::frmStationMgr& w = WebTest::load();
        w.transfer().Inet1();
        return w;
    }
    // Runs the web cycle (each transfer to its end) while a request pass is
    // due, up to limit passes (a status cycle comes between two).
    void requestPasses(station::frmStationMgr& w, int limit = 12) {
        for (int i = 0; i < 2 * limit && (station::state().Req_Mode == 1 || station::state().Req_Mode == 3); ++i) {
            w.Web_Check();
            scheduler.runFor(1000);
        }
    }
    // Runs the web update sequence on virtual time until it ends (at most limitMs).
    bool runSequence(station::frmStationMgr& w, long long limitMs = 600000) {
        return scheduler.runUntil([&] { return !w.Timer2.Enabled(); }, limitMs);
    }

    SimTransfer* sim = nullptr;
    ScopedTransferHooks hooks{{[this] {
        auto t = std::make_unique<SimTransfer>();
        sim = t.get();
        return t;
    }}};
    station::ScopedMainTickHooks tick{{[] {}, {}, {}, {}}};
    VirtualScheduler scheduler{clock};
};

// A web update run against the stand-in server, the window loaded and logged in.
class StandInWebTest : public SimWebTest {
protected:
    station::frmStationMgr& ready() {
        settingsRow();
        updateFiles();
        station::frmStationMgr& w = load();
        sim->serve = [this](const TransferRequest& r) { return server(r); };
        loggedIn();
        return w;
    }
    StandInServer server;
};

}  // namespace snv::testing
