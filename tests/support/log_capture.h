#pragma once
// The program's notices and warnings (platform/logging.h) while the object
// lives, as "category: text", oldest first; they still reach the handler
// that was installed before.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace snv::testing {

class LogCapture {
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) {
        outer_ = current();
        current() = this;
    }
    ~LogCapture() {
        current() = outer_;
        qInstallMessageHandler(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    QStringList containing(const QString& text) const { return lines_.filter(text); }

private:
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (LogCapture* c = current()) {
            c->lines_ << QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ") + message;
            if (c->previous_) c->previous_(type, context, message);
        }
    }
    QtMessageHandler previous_;
    LogCapture* outer_ = nullptr;
    QStringList lines_;
};

}  // namespace snv::testing
