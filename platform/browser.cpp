#include "platform/browser.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/paths.h"

namespace snv {

bool BrowserEngineCanStart() {
    if (geteuid() != 0) return true;
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return true;
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

QUrl browserAddress(const QString& address) {
    const QString a = address.trimmed();
    if (a.isEmpty()) return {};
    static const QRegularExpression windowsPath(QStringLiteral(R"(^([A-Za-z]:[\\/]|\\\\))"));
    if (windowsPath.match(a).hasMatch()) return QUrl::fromLocalFile(MapPath(a));
    if (a.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(a);
    const QUrl url = QUrl::fromUserInput(a);
    return url.isValid() ? url : QUrl();
}

QString refusedDownloadMessage(const QString& fromUrl) {
    return QStringLiteral(
               "This page offers a file to download. The built-in browser does not download files; "
               "the file would come from:\r\n") +
           fromUrl;
}

namespace {

// The control's widget: the engine's view, or, when the engine cannot start
// here, a plain notice in its place (creating the view would end the program).
QWidget* browserWidget(QWidget* parent) {
    if (BrowserEngineCanStart()) {
        // The views draw with Qt Quick's software renderer unless the
        // environment names another (QT_QUICK_BACKEND): the pages shown here
        // are small, and without a graphics processor (a virtual display, a
        // plain desktop machine) the OpenGL path draws each frame of the
        // scrolling marquee on the processor at about one and a half times
        // the cost. Read when the first view is made.
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
        return new QWebEngineView(parent);
    }
    Notice("Browser", QString::fromLatin1(kEngineCannotStart));
    auto* notice = new QLabel(QString::fromLatin1(kEngineCannotStart), parent);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    return notice;
}

}  // namespace

Browser::Browser(Container* on)
    : Control(browserWidget(parentWidget(on)), QPalette::Window, vbWindowBackground, QPalette::WindowText,
              vbWindowText),
      view_(qobject_cast<QWebEngineView*>(widget())) {
    if (!view_) return;
    QWebEnginePage* page = view_->page();

    QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] {
        progress_ = 0;
        setBusy(true);
        runEvent(DownloadBegin);
    });
    QObject::connect(view_, &QWebEngineView::loadProgress, view_, [this](int percent) {
        progress_ = percent;
        if (ProgressChange) runEvent([this, percent] { ProgressChange(percent); });
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) {
        progress_ = 100;
        setBusy(false);
        runEvent(DownloadComplete);
    });
    QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this] { runEvent(TitleChange); });
    QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
        if (StatusTextChange) runEvent([this, url] { StatusTextChange(url.toString()); });
    });
    QObject::connect(page, &QWebEnginePage::linkHovered, view_, [this](const QString& link) {
        if (StatusTextChange) runEvent([this, link] { StatusTextChange(link); });
    });
    // A new window's page opens here instead.
    QObject::connect(page, &QWebEnginePage::newWindowRequested, view_, [this](QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        if (url.isValid() && !url.isEmpty()) view_->setUrl(url);
    });
    // Every page of the program shares the profile: take only this page's downloads.
    QObject::connect(page->profile(), &QWebEngineProfile::downloadRequested, view_,
                     [this](QWebEngineDownloadRequest* download) {
                         if (download->page() != view_->page()) return;
                         const QUrl from = download->url();
                         download->cancel();
                         refuseDownload(from);
                     });
}

Browser::~Browser() = default;

void Browser::setBusy(bool on) { busy_ = on; }

void Browser::refuseDownload(const QUrl& from) {
    // The engine is in the middle of its own work here: tell the operator once
    // control is back in the event loop.
    const QString text = refusedDownloadMessage(from.toDisplayString());
    QMetaObject::invokeMethod(
        view_, [text] { runEvent([text] { MsgBox(text, vbOKOnly + vbInformation); }); }, Qt::QueuedConnection);
}

void Browser::Navigate(const QString& address) {
    const QUrl url = browserAddress(address);
    if (!view_ || !url.isValid()) return;
    setBusy(true);
    progress_ = 0;
    view_->setUrl(url);
}

void Browser::GoBack() {
    if (!CanGoBack()) return;
    setBusy(true);
    view_->back();
}

void Browser::GoForward() {
    if (!CanGoForward()) return;
    setBusy(true);
    view_->forward();
}

void Browser::Refresh() {
    if (!view_ || view_->url().isEmpty()) return;
    setBusy(true);
    view_->reload();
}

void Browser::Stop() {
    setBusy(false);
    if (view_) view_->stop();
}

void Browser::GoHome() {
    if (!home_.isEmpty()) Navigate(home_);
}

QString Browser::LocationURL() const { return view_ ? view_->url().toString() : QString(); }

QString Browser::LocationName() const { return view_ ? view_->title() : QString(); }

bool Browser::CanGoBack() const { return view_ && view_->history()->canGoBack(); }

bool Browser::CanGoForward() const { return view_ && view_->history()->canGoForward(); }

}  // namespace snv
