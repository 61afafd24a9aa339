#pragma once
// Starting other programs: the station manager and the main program start each
// other, and logs and reports open in the desktop's text viewer. Every start
// goes through the launcher in use, always as a program plus a list of
// arguments (never a command line for a shell), detached from this program.

#include <QString>
#include <QStringList>
#include <vector>

namespace snv {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program; false when it could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    // Whether one of the system's programs ("snv1") is there to be started
    // by startProgram: beside the running program, else on the PATH.
    virtual bool installed(const QString& name);
};

class QtLauncher : public Launcher {
public:
    bool start(const QString& program, const QStringList& arguments) override;
};

// Records every start; starts nothing. `result` is what start() answers.
class RecordingLauncher : public Launcher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    bool start(const QString& program, const QStringList& arguments) override {
        starts.push_back({program, arguments});
        return result;
    }
    // Answers programsInstalled for every name.
    bool installed(const QString& name) override { return programsInstalled; }
    std::vector<Start> starts;
    bool result = true;
    bool programsInstalled = true;
};

// The launcher in use (the real one unless a test installed another).
Launcher& launcher();
// Installs a launcher; nullptr restores the real one. The caller keeps ownership.
void setLauncher(Launcher* l);

// Starts one of the system's programs ("snv1", "snvst"): the one in the running
// program's folder when it is there, else the one found on the PATH.
bool startProgram(const QString& name, const QStringList& arguments = {});
// Opens a text file in a viewer: the program named by the environment variable
// SNV_TEXT_VIEWER (a program path or name, no arguments) when set, else the
// desktop's viewer through xdg-open.
bool openTextViewer(const QString& file);
// What the program tells the operator when no viewer could be started for a file.
QString noViewerMessage(const QString& file);

}  // namespace snv
