// Developer tool: makes the install folder a demonstration install, a
// library of generated tones in both databases as a first start makes them
// (player/startup/demo_install.h), so a new install plays at once.
//
//     snvdemo [--if-new] [count]
//
// With --if-new only a new install folder (one that holds none of the
// program's databases, also an existing empty folder) gets the
// demonstration; a folder set up before is left as it is.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include "platform/paths.h"
#include "player/startup/db_files.h"
#include "player/startup/demo_install.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    const bool ifNew = args.removeAll(QStringLiteral("--if-new")) > 0;
    int count = 64;
    if (args.size() > 1 || (args.size() == 1 && ((count = args[0].toInt()) < 1))) {
        err << "usage: snvdemo [--if-new] [count]\n";
        return 2;
    }
    const bool fresh = !snv::InstallFolderHoldsDatabases();
    if (ifNew && !fresh) return 0;
    QString error;
    const int rows = snv::MakeDemoInstall(count, &error);
    if (rows < 0) {
        err << "snvdemo: " << error << "\n";
        return 1;
    }
    if (fresh)
        out << "snvdemo: " << snv::InstallDir() << " holds none of the program's databases: it is now a "
            << "demonstration install of " << rows << " generated songs that plays by itself at the start "
            << "and takes in listener requests (View > Auto Requests)\n";
    else out << "snvdemo: " << rows << " demonstration songs added to the install folder " << snv::InstallDir() << "\n";
    return 0;
}
