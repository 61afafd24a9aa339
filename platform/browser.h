#pragma once
// The web browser control: a page view on the Qt WebEngine engine that a window
// places like any other control (controls.h) and drives by the classic names.
// The program's own browser window, the request page's marquee and the station
// manager's help window use it.
//
// Addresses given to Navigate:
// - a Windows path ("C:\ktrvsnv\manual\snvops.htm") is mapped to this machine
//   (MapPath, paths.h) and opened as a local file, as is a native absolute path;
// - anything else is read as an address typed into a browser's address field:
//   "http://...", "https://...", "file:...", "about:blank" as they are,
//   "www.example.net" as http://www.example.net.
//
// Busy: true from the moment the code asks for a page (Navigate, GoBack and
// GoForward when there is a page to go to, Refresh on a page) or the engine
// starts loading one, until the engine reports the end of the load (done,
// failed or stopped) or Stop is called. The events below follow the engine's
// own reports, so a window can drive a busy indicator from them.
//
// Downloads: the browser never saves or runs a file. When a page offers one (a
// link to a program, an attachment, "save page"), the download is refused and
// the operator is told through the dialog service (dialogs.h) where the file
// would come from.
//
// A link or script that asks for a new window opens its page in this control.
// Pages, cookies and history are kept in memory only, for the life of the program.

#include <QString>
#include <functional>

// controls.h needs these complete for its QPointer members.
#include <QAction>
#include <QWidget>

#include "platform/controls.h"

class QUrl;
class QWebEngineView;

namespace snv {

// The engine's address for an address as given to Navigate (see above); an
// invalid QUrl for an empty or unusable address.
QUrl browserAddress(const QString& address);

// The message that tells the operator a download was refused.
QString refusedDownloadMessage(const QString& fromUrl);

// False when the engine would refuse to start and end the program: run by
// the superuser with the engine's sandbox on (neither
// QTWEBENGINE_DISABLE_SANDBOX nor "--no-sandbox" in
// QTWEBENGINE_CHROMIUM_FLAGS). The program never switches the sandbox off
// itself. A browser control made where the engine cannot start shows
// kEngineCannotStart in place of pages, and its page actions do nothing.
bool BrowserEngineCanStart();
inline constexpr const char* kEngineCannotStart =
    "The web engine cannot start for the superuser with its sandbox on; pages are not shown.";

class Browser : public Control {
public:
    explicit Browser(Container* on);
    ~Browser() override;

    // Opens the address; an empty or unusable address does nothing.
    void Navigate(const QString& address);
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();
    // Opens HomePage when one is set.
    void GoHome();
    QString HomePage() const { return home_; }
    void setHomePage(const QString& address) { home_ = address; }

    // The address shown, in the engine's form ("" before the first page).
    QString LocationURL() const;
    // The page's title (the engine shows the address when the page has none).
    QString LocationName() const;
    bool Busy() const { return busy_; }
    // Progress of the current load in percent (100 when done).
    int Progress() const { return progress_; }
    bool CanGoBack() const;
    bool CanGoForward() const;

    // The engine starts loading a page.
    std::function<void()> DownloadBegin;
    // The load goes on: percent done.
    std::function<void(int)> ProgressChange;
    // The load has ended: finished, failed or stopped. Busy is false by now.
    std::function<void()> DownloadComplete;
    // LocationName changed.
    std::function<void()> TitleChange;
    // The text a status line would show: the address of the link under the
    // pointer ("" when it leaves the link) and the new address when the page
    // changes.
    std::function<void(const QString&)> StatusTextChange;

    // The engine's view; nullptr where the engine cannot start.
    QWebEngineView* view() const { return view_; }

private:
    void setBusy(bool on);
    void refuseDownload(const QUrl& from);

    QWebEngineView* view_;
    QString home_;
    bool busy_ = false;
    int progress_ = 100;
};

}  // namespace snv
