// Developer tool: puts a demonstration library of generated tones into the
// install folder's music database, so a new install plays at once.
//
//     snvdemo [count]
//
// The tones go to <install folder>/demo; the rows into the music database a
// new install uses (dj1.mdb in the install folder), created when missing.
#include <QCoreApplication>
#include <QTextStream>

#include "platform/paths.h"
#include "player/library/demo_library.h"
#include "player/startup/setup_schema.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    int count = 64;
    if (argc > 1) {
        bool ok = false;
        count = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || count < 1) {
            err << "usage: snvdemo [count]\n";
            return 2;
        }
    }
    if (!snv::EnsureInstallFolder()) {
        err << "snvdemo: cannot create the install folder " << snv::InstallDir() << "\n";
        return 1;
    }
    const QString db = snv::MapPath(snv::defaultActiveDatabase());
    const QString folder = snv::InstallDir() + QStringLiteral("/demo");
    QString error;
    const int rows = snv::MakeDemoLibrary(db, folder, snv::DemoSongs(count), &error);
    if (rows < 0) {
        err << "snvdemo: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "snvdemo: " << rows << " demonstration songs added to " << db << "\n";
    return 0;
}
