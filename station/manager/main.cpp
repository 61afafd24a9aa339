#include "station/manager/main.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/front_call.h"
#include "platform/itemfile.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/broadcast_profiles.h"
#include "shared/help_pages.h"
#include "shared/station_files.h"
#include "station/broadcast/station_fields.h"
#include "station/manager/frm_about.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/ftp_account.h"
#include "station/state.h"

namespace snv::station {

namespace {

// The copy of the station manager that an earlier install folder held.
const char* const kOldCopy = "c:\\snvms\\snvst.exe";

std::unique_ptr<InstanceLock>& lockSlot() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

}  // namespace

InstanceLock* stationLock() { return lockSlot().get(); }

void releaseStationLock() { lockSlot().reset(); }

QString NewStationId(double now) {
    const DateParts p = SplitDate(now);
    return QStringLiteral("FM") + NumText(p.day) + NumText(p.month) + NumText(p.hour) + NumText(p.minute) +
           NumText(p.second);
}

void closeProgramOnTerminationSignals() {
    snv::closeOnTerminationSignals([] {
        if (frmStationMgr::isLoaded()) frmStationMgr::instance().exitProgram(QStringLiteral("File > Exit"));
    });
}

void Main() {
    setProgramTitle(StationTitle());
    // The install folder holds the lock file.
    Skip("Main: install folder", [] {
        if (!EnsureInstallFolder()) Fail(QStringLiteral("the install folder cannot be made: ") + InstallDir());
    });

    // 1.
    state().Auto_Bc = 0;

    // 2. One copy per install folder; the running one is not touched.
    lockSlot() = std::make_unique<InstanceLock>(QStringLiteral("snvst"));
    if (!lockSlot()->tryLock()) {
        // The running copy comes to the front, also over a main program that fills the screen.
        const bool answered = callToFront(QStringLiteral("snvst"));
        // One that does not answer may have just been killed: its lock is let
        // go once the system has ended it, and this copy then runs.
        if (answered || !lockSlot()->tryLockWithin(kEndingHolderWaitMs)) {
            if (!answered) Notice("Main", QStringLiteral("the running copy did not answer"));
            MsgBox(QStringLiteral("Station Manager is already running on this machine"), vbOKOnly);
            EndProgram();
            return;
        }
        Notice("Main", QStringLiteral("the copy that held the install folder has ended; this one runs"));
    }
    Skip("Main: front calls", [] {
        const bool listening = listenForFrontCalls(QStringLiteral("snvst"), [] {
            if (!frmStationMgr::isLoaded()) return;
            frmStationMgr& w = frmStationMgr::instance();
            if (w.WindowState() == vbMinimized) w.setWindowState(vbNormal);
            w.Show();
        });
        if (!listening) Fail(QStringLiteral("a later start cannot bring this copy to the front"));
    });

    // 3. Start values; the FTP accounts.
    resetState();
    UseFtpAccount(ReadFtpAccount());

    // 4. The splash.
    Skip("Main: splash", [] {
        frmAbout& splash = frmAbout::instance();
        splash.setVisible(true);
        splash.Refresh();
    });

    // 5. From here each failing statement is skipped.
    Skip("Main: new install", [] {
        if (!EnsureNewInstallStationFiles()) Fail(QStringLiteral("the station files of a new install cannot be made"));
    });
    Skip("Main: station fields", [] {
        const QString path = MapPath(QStringLiteral("c:\\ktrvsnv\\") + StationFieldsFile());
        if (!ensureStationFields(path)) Fail(QStringLiteral("cannot be written: ") + path);
    });
    Skip("Main: broadcast profiles", [] {
        if (!EnsureBroadcastProfiles()) Fail(QStringLiteral("the broadcaster's profiles cannot be written"));
    });
    Skip("Main: help pages", [] {
        if (!EnsureHelpPages()) Fail(QStringLiteral("the help pages cannot be written"));
    });

    // 6. The copy left in the earlier install folder.
    Skip("Main: old copy", [] {
        const QString old = MapPath(QString::fromLatin1(kOldCopy));
        if (QFileInfo::exists(old) && !QFile::remove(old)) Fail(QStringLiteral("cannot be deleted: ") + old);
    });

    // 7. The main program.
    if (!Met("Main: main program", [] { return launcher().installed(QStringLiteral("snv1")); })) {
        MsgBox(
            QStringLiteral("The Sonvare Music System is not installed! please install it before using this software"),
            vbOKOnly);
        EndProgram();
        return;
    }

    // 8. The station id file.
    if (!QFileInfo::exists(MapPath(StationIdPath()))) {
        MsgBox(QStringLiteral("c:\\ktrvsnv\\station\\stid.txt does not exist! please re-install this software"),
               vbOKOnly);
        EndProgram();
        return;
    }

    // 9. The station id; an unreadable file leaves it empty.
    Skip("Main: stid.txt", [] {
        ItemReader reader(StationIdPath());
        if (!reader.isOpen()) Fail(QStringLiteral("cannot be read: ") + MapPath(StationIdPath()));
        QString id;
        if (!reader.read(id)) Fail(QStringLiteral("holds no item: ") + MapPath(StationIdPath()));
        state().Stn_Id = id;
    });

    // 10. The first start: a new id, written back (when that fails it holds for this run only).
    if (state().Stn_Id == QLatin1String("none")) {
        state().Stn_Id = NewStationId(clock().now());
        Skip("Main: new station id", [] {
            if (!WriteLines(StationIdPath(), {state().Stn_Id}, ItemWriter::Mode::Replace, true))
                Fail(QStringLiteral("cannot be written: ") + MapPath(StationIdPath()));
        });
    }

    // 11. The main window; a load handler that stops early leaves the window
    // with what it had set.
    Skip("Main: frmStationMgr", [] { frmStationMgr::instance(); });
    Skip("Main: frmStationMgr shown", [] { frmStationMgr::instance().Show(); });

    // 12.
    Skip("Main: unload splash", [] { Forms::unload<frmAbout>(); });
}

}  // namespace snv::station
