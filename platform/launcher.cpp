#include "platform/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace snv {

namespace {
QtLauncher g_real;
Launcher* g_launcher = &g_real;
}  // namespace

bool QtLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

Launcher& launcher() { return *g_launcher; }
void setLauncher(Launcher* l) { g_launcher = l ? l : &g_real; }

bool startProgram(const QString& name, const QStringList& arguments) {
    QString program = name;
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        if (beside.isFile() && beside.isExecutable()) program = beside.absoluteFilePath();
    }
    return launcher().start(program, arguments);
}

bool openTextViewer(const QString& file) {
    const QString viewer = qEnvironmentVariable("SNV_TEXT_VIEWER");
    return launcher().start(viewer.isEmpty() ? QStringLiteral("xdg-open") : viewer, {file});
}

}  // namespace snv
