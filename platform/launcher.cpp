/*
 * Starts other programs through one replaceable launcher. startProgram prefers the file in the
 * running program's folder and otherwise passes the bare name on, while openTextViewer takes the
 * viewer from the environment; both hand the start to whatever g_launcher points to.
 */
#include "platform/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace snv {

namespace {
QtLauncher g_real;
Launcher* g_launcher = &g_real;
}  // namespace

bool QtLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

namespace {
// The program's file beside the running program, or "" when it is not there.
QString besideThisProgram(const QString& name) {
    // Without an application object the program's folder is not known, so the callers fall back to
    // the bare name or the PATH.
    if (!QCoreApplication::instance()) return {};
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    return beside.isFile() && beside.isExecutable() ? beside.absoluteFilePath() : QString();
}
}  // namespace

bool Launcher::installed(const QString& name) {
    return !besideThisProgram(name).isEmpty() || !QStandardPaths::findExecutable(name).isEmpty();
}

Launcher& launcher() { return *g_launcher; }
// Just the pointer is kept, so a launcher must be replaced here before it is destroyed.
void setLauncher(Launcher* l) { g_launcher = l ? l : &g_real; }

bool startProgram(const QString& name, const QStringList& arguments) {
    const QString beside = besideThisProgram(name);
    return launcher().start(beside.isEmpty() ? name : beside, arguments);
}

bool openTextViewer(const QString& file) {
    const QString viewer = qEnvironmentVariable("SNV_TEXT_VIEWER");
    return launcher().start(viewer.isEmpty() ? QStringLiteral("xdg-open") : viewer, {file});
}

QString noViewerMessage(const QString& file) {
    return QStringLiteral("No text viewer could be started to show ") + file +
           QStringLiteral(". Set SNV_TEXT_VIEWER to the viewer program to use.");
}

}  // namespace snv
