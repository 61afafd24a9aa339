// Developer tool: makes the install folder a demonstration install, a
// library of generated tones in both databases as a first start makes them
// (player/startup/demo_install.h), so a new install plays at once.
//
//     snvdemo [count]
#include <QCoreApplication>
#include <QTextStream>

#include "platform/paths.h"
#include "player/startup/demo_install.h"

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
    QString error;
    const int rows = snv::MakeDemoInstall(count, &error);
    if (rows < 0) {
        err << "snvdemo: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "snvdemo: " << rows << " demonstration songs added to the install folder "
                        << snv::InstallDir() << "\n";
    return 0;
}
