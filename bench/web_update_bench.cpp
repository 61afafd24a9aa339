// The web update against an FTP server on a loopback port (the test server
// tests/support/ftp_server.py, run with Debian's python3): the files of a
// complete update (req3.asp, left.htm, a 100,000-song djstat1.txt, sinfo.htm,
// index.htm, newreq.txt) sent one after another by the transfer control, and
// the whole run through Timer2 at its real 1 s pace, counting its ticks.
// Both wait on real time; the run takes about eight seconds.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include "platform/paths.h"
#include "platform/transfer_curl.h"
#include "shared/station_files.h"
#include "station/manager/frm_station_mgr.h"
#include "station/state.h"

namespace {

using namespace snv;

// Handles events on the calling thread until done() holds or limitMs has passed. It doesn't report
// which of the two ended it, so callers look at the outcome themselves. The condition is tested
// before each pass, and the short sleep keeps the wait from using a full processor.
void pump(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

// Makes the parent folder first, so a name such as web/req3.asp works in an empty home. The result
// is true only if the file opened and took every byte.
bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An install folder with the files of a complete update and a server beside it.
struct Station {
    // Members are destroyed in reverse order, so the process object goes before the two folders
    // its server works in are removed.
    QTemporaryDir home, serverDir;
    QProcess server;
    int port = 0;
    QString error;

    Station() {
        benchApplication();
        qputenv("SNV_HOME", home.path().toUtf8());
        // Row 2001, for example, reads "Song number 2001,Artist 1,Top 40,61": 2000 artists repeat
        // through the list and the plays run from 0 to 96.
        QByteArray list = "Title,Artist,Category,Plays\r\n";
        for (int i = 0; i < 100000; ++i)
            list += "Song number " + QByteArray::number(i) + ",Artist " + QByteArray::number(i % 2000) + ",Top 40," +
                    QByteArray::number(i % 97) + "\r\n";
        const QByteArray page(20000, 'p');
        write(home.filePath("web/req3.asp"), page);
        write(home.filePath("web/left.htm"), page.left(5000));
        write(home.filePath("web/djstat.txt"), list);
        write(home.filePath("station/sinfo.htm"), page.left(8000));
        write(home.filePath("web/index.htm"), "<html><body></body></html>\r\n");
        write(home.filePath("web/newreq.txt"), "None\r\n");

        // Listening on port 0 makes the system pick a free port. The probe has to close before the
        // server starts, or the number would still be taken.
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each entry is split at its first equals sign into name and value. The logins go only
        // into the server's environment and must match those account() hands out.
        for (const char* v :
             {"SNV_FTP_USER_A=benchA", "SNV_FTP_PASS_A=pa", "SNV_FTP_USER_B=benchB", "SNV_FTP_PASS_B=pb"}) {
            const QString s = QString::fromLatin1(v);
            env.insert(s.section('=', 0, 0), s.section('=', 1));
        }
        server.setProcessEnvironment(env);
        // The script is found relative to this source file, so the source tree must be there at
        // run time.
        const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../tests/support/ftp_server.py");
        server.start(QStringLiteral("/usr/bin/python3"),
                     {script, "--port", QString::number(port), "--root", serverDir.filePath("root"), "--log",
                      serverDir.filePath("log"), "--mode", "normal"});
        QByteArray out;
        // Output is gathered across passes because READY may arrive in pieces. A server that exits
        // or never starts ends the wait before the 15 seconds are up.
        pump(
            [&] {
                server.waitForReadyRead(10);
                out += server.readAllStandardOutput();
                return out.contains("READY") || server.state() == QProcess::NotRunning;
            },
            15000);
        // A failed start still leaves a constructed Station, so each benchmark tests error before
        // using it.
        if (!out.contains("READY"))
            error = QStringLiteral("the FTP server did not start (python3-pyftpdlib installed?)");
        QDir().mkpath(serverDir.filePath("root/a/FMBENCH"));
        QDir().mkpath(serverDir.filePath("root/b/web/FMBENCH"));
    }
    ~Station() {
        server.kill();
        server.waitForFinished(5000);
    }
    // Both accounts reach the same server and port; b only selects the login.
    TransferAccount account(bool b) const {
        return {QStringLiteral("127.0.0.1:") + QString::number(port), b ? "benchB" : "benchA", b ? "pb" : "pa"};
    }
};

void BM_EngineSendsTheSet(benchmark::State& state) {
    Station s;
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    // The local and remote names differ for the song list, and sinfo.htm is the one file sent with
    // the first account.
    const struct {
        const char* local;
        const char* remote;
        bool b;
    } files[] = {{"web/req3.asp", "FMBENCH/req3.asp", true},      {"web/left.htm", "FMBENCH/left.htm", true},
                 {"web/djstat.txt", "FMBENCH/djstat1.txt", true}, {"station/sinfo.htm", "FMBENCH/sinfo.htm", false},
                 {"web/index.htm", "FMBENCH/index.htm", true},    {"web/newreq.txt", "FMBENCH/newreq.txt", true}};
    CurlTransfer control;
    int last = 0, failures = 0;
    control.StateChanged = [&](int st) { last = st; };
    for (auto _ : state) {
        for (const auto& f : files) {
            // Cleared before each Execute, since the end state left by the previous file would
            // satisfy the wait at once.
            last = 0;
            control.Execute({s.account(f.b), TransferVerb::Send, s.home.filePath(f.local), f.remote, {}});
            pump([&] { return last >= inet_state::Error; }, 30000);
            // A timeout leaves last below Error, so it counts as a failure just as an error does.
            // The loop goes on with the next file, so five iterations can count up to 30.
            if (last != inet_state::Completed) ++failures;
        }
    }
    state.counters["failures"] = failures;
}
// Real time is measured because the sending is mostly waiting, which processor time would hardly
// show.
BENCHMARK(BM_EngineSendsTheSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_WebUpdateRunOnTimer2(benchmark::State& state) {
    Station s;
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    // Called after Station has pointed SNV_HOME at its temporary folder.
    EnsureNewInstallStationFiles();
    for (auto _ : state) {
        station::resetState();
        station::SnvstState& st = station::state();
        st.Stn_Id = QStringLiteral("FMBENCH");
        const TransferAccount a = s.account(false), b = s.account(true);
        st.Ftp_HostA = a.host, st.Ftp_UserA = a.user, st.Ftp_PassA = a.password;
        st.Ftp_HostB = b.host, st.Ftp_UserB = b.user, st.Ftp_PassB = b.password;
        station::frmStationMgr& w = station::frmStationMgr::instance();
        // The run starts from the state of a station already logged in, with its remote folder set
        // and a full update asked for.
        st.Login_State = 1;
        st.Mk_Dir = 0;
        st.Rmt_Dir = QStringLiteral("FMBENCH/");
        st.Full_Upd = true;
        st.Inet_State = inet_state::Completed;  // as after the last status page
        int ticks = 0;
        // The counting handler takes the place of the form's own, so it must call Timer2_Timer
        // itself or the update would never advance.
        w.Timer2.setHandler([&] {
            ++ticks;
            w.Timer2_Timer();
        });
        // Started after the setup, so the seconds counter leaves out the state and form
        // preparation that the benchmark's own time includes.
        QElapsedTimer t;
        t.start();
        w.webUpdate().Start_WebUpdate(29, false);
        // Timer2 switching off marks the end of the run, whether it succeeded or not. The caption
        // read below tells a completed update from one that stopped early or ran past 60 seconds.
        pump([&] { return !w.Timer2.Enabled(); }, 60000);
        state.counters["ticks"] = ticks;
        state.counters["seconds"] = t.elapsed() / 1000.0;
        state.counters["complete"] = w.Label12.Caption() == QLatin1String("Web update Complete!");
        resetAllForms();
    }
}
BENCHMARK(BM_WebUpdateRunOnTimer2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
