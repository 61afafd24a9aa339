#include "platform/end.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace snv {

namespace {
QtProgramEnd g_real;
ProgramEnd* g_end = &g_real;
bool g_ended = false;
}  // namespace

void QtProgramEnd::end(int exitCode) {
    std::fflush(nullptr);
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() == 1) {
        QCoreApplication::exit(exitCode);
        return;
    }
    std::_Exit(exitCode);
}

ProgramEnd& programEnd() { return *g_end; }

void setProgramEnd(ProgramEnd* e) {
    g_end = e ? e : &g_real;
    g_ended = false;
}

void EndProgram(int exitCode) {
    g_ended = true;
    programEnd().end(exitCode);
}

bool programEnded() { return g_ended; }

}  // namespace snv
