#include "platform/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <cstring>
#include <memory>

#include "platform/paths.h"

namespace snv {

namespace {

struct Subsystem {
    const char* folder;  // as it appears in the source path
    QLoggingCategory category;
};

Subsystem* subsystems(std::size_t* count) {
    static Subsystem table[] = {
        {"/platform/", QLoggingCategory("snv.platform")},
        {"/shared/", QLoggingCategory("snv.shared")},
        {"/player/startup/", QLoggingCategory("snv.startup")},
        {"/player/settings/", QLoggingCategory("snv.settings")},
        {"/player/selection/", QLoggingCategory("snv.selection")},
        {"/player/playout/", QLoggingCategory("snv.playout")},
        {"/player/schedule/", QLoggingCategory("snv.schedule")},
        {"/player/requests/", QLoggingCategory("snv.requests")},
        {"/player/library/", QLoggingCategory("snv.library")},
        {"/player/recorder/", QLoggingCategory("snv.recorder")},
        {"/station/manager/", QLoggingCategory("snv.manager")},
        {"/station/broadcast/", QLoggingCategory("snv.broadcast")},
    };
    *count = std::size(table);
    return table;
}

const QLoggingCategory& generalCategory() {
    static QLoggingCategory category("snv");
    return category;
}

// The log file and the handler that was in place before it.
struct LogFile {
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString program;  // the writing program's name, which every line carries
    QtMessageHandler previous = nullptr;
};

LogFile& logFile() {
    static LogFile f;
    return f;
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void writeToFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogFile& f = logFile();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&f.mutex);
        previous = f.previous;
        if (f.file) {
            const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) +
                                 f.program + QStringLiteral(" ") +
                                 QString::fromLatin1(context.category ? context.category : "default") +
                                 QStringLiteral(" ") + QString::fromLatin1(levelName(type)) + QStringLiteral(": ") +
                                 message + QStringLiteral("\n");
            f.file->write(line.toUtf8());
            f.file->flush();
        }
    }
    if (previous) previous(type, context, message);
}

}  // namespace

const QLoggingCategory& LogCategoryOf(const char* sourceFile) {
    if (!sourceFile) return generalCategory();
    // The last subsystem folder in the path decides (tests/player/playout/... is playout too).
    std::size_t count = 0;
    Subsystem* table = subsystems(&count);
    const QLoggingCategory* best = &generalCategory();
    const char* bestAt = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const char* at = std::strstr(sourceFile, table[i].folder);
        for (const char* next = at; next; next = std::strstr(next + 1, table[i].folder)) at = next;
        if (at && (!bestAt || at > bestAt)) {
            bestAt = at;
            best = &table[i].category;
        }
    }
    return *best;
}

namespace {
void write(QtMsgType type, const QString& text, const std::source_location& at) {
    const QLoggingCategory& category = LogCategoryOf(at.file_name());
    if (!category.isEnabled(type)) return;
    QMessageLogger logger(at.file_name(), static_cast<int>(at.line()), at.function_name(), category.categoryName());
    if (type == QtInfoMsg) logger.info().noquote() << text;
    else logger.warning().noquote() << text;
}
}  // namespace

void Notice(const QString& text, std::source_location at) { write(QtInfoMsg, text, at); }

void Warning(const QString& text, std::source_location at) { write(QtWarningMsg, text, at); }

QString programName() {
    const QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    return name.isEmpty() ? QStringLiteral("snv") : name;
}

bool StartLogFile() {
    // Both programs log to the same places: a snv1 the station manager
    // starts again after a restart break writes where the station manager
    // does (its standard error, the same log file). Each line names the
    // program that wrote it, unless the owner set a pattern of his own.
    if (qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN"))
        qSetMessagePattern(QStringLiteral("%{appname} %{if-category}%{category}: %{endif}%{message}"));
    const QString name = QFileInfo(qEnvironmentVariable("SNV_LOG_FILE")).fileName();
    if (name.isEmpty()) return true;
    // A new install folder is made by the program's first start, after
    // this: the log's lines of that start go there too.
    QDir().mkpath(InstallDir());
    auto file = std::make_unique<QFile>(QDir(InstallDir()).filePath(name));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        Warning(QStringLiteral("The log file %1 cannot be opened: %2").arg(file->fileName(), file->errorString()));
        return false;
    }
    LogFile& f = logFile();
    QMutexLocker lock(&f.mutex);
    const bool running = f.file != nullptr;
    f.file = std::move(file);
    f.program = programName();
    if (!running) f.previous = qInstallMessageHandler(writeToFile);
    return true;
}

void StopLogFile() {
    LogFile& f = logFile();
    QMutexLocker lock(&f.mutex);
    if (!f.file) return;
    qInstallMessageHandler(f.previous);
    f.previous = nullptr;
    f.file.reset();
}

}  // namespace snv
