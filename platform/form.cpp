#include "platform/form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariant>
#include <QWindow>
#include <QWidget>
#include <QtDebug>
#include <algorithm>
#include <cstdint>

#include "platform/event.h"
#include "platform/logging.h"
#include "platform/timer.h"

namespace snv {

// The top-level widget of a window; hands its close box and resizes to the Form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* form) : form_(form) {}
    void detach() { form_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override {
        // The window goes only through Unload (or hides there); Qt never closes it itself.
        e->ignore();
        if (form_) form_->closeRequested();
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (form_) form_->windowResized();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (form_ && !e->text().isEmpty()) {
            form_->keyPressed(e->text().at(0).unicode());
        } else {
            QWidget::keyPressEvent(e);
        }
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange && form_) form_->windowResized();
    }

private:
    Form* form_;
};

namespace {
std::vector<Form*>& loadedList() {
    static std::vector<Form*> list;
    return list;
}
// Unloaded windows waiting for their deferred destruction.
std::vector<Form*>& dyingList() {
    static std::vector<Form*> list;
    return list;
}
void eraseFrom(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }
Form*& mainWindowSlot() {
    static Form* main = nullptr;
    return main;
}
}  // namespace

Form::Form() {
    window_ = new FormWindow(this);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The code sets the window's size; what is on it never holds it larger.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    client_ = new QWidget(window_);
    layout->addWidget(client_, 1);
}

Form::~Form() {
    if (mainWindowSlot() == this) mainWindowSlot() = nullptr;
    eraseFrom(loadedList(), this);
    eraseFrom(dyingList(), this);
    window_->detach();
    delete window_;
}

bool Form::Unload(int mode) {
    if (!loaded_) return true;
    if (unloading_) return false;
    unloading_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{unloading_};
    int cancel = 0;
    QueryUnload(cancel, mode);
    if (cancel != 0) return false;
    // A hook may add or drop hooks; run the ones present now.
    const auto hooks = unloadHooks_;
    for (const auto& [owner, hook] : hooks)
        if (owner && hook) hook();
    Form_Unload(cancel);
    if (cancel != 0) return false;
    finishUnload();
    return true;
}

void Form::onUnload(QObject* owner, std::function<void()> hook) {
    unloadHooks_.erase(
        std::remove_if(unloadHooks_.begin(), unloadHooks_.end(), [](const auto& h) { return h.first.isNull(); }),
        unloadHooks_.end());
    unloadHooks_.emplace_back(owner, std::move(hook));
}

void Form::finishUnload() {
    loaded_ = false;
    if (mainWindowSlot() == this) mainWindowSlot() = nullptr;
    eraseFrom(loadedList(), this);
    dyingList().push_back(this);
    // Timers that are members of this window (anywhere inside the window
    // object) stop with it.
    const auto begin = reinterpret_cast<std::uintptr_t>(dynamic_cast<void*>(this));
    const auto end = begin + size_;
    for (Timer* t : Timer::enabledTimers()) {
        const auto at = reinterpret_cast<std::uintptr_t>(t);
        if (at >= begin && at < end) t->setEnabled(false);
    }
    window_->detach();
    window_->hide();
    deleteLater();
}

void Form::closeRequested() {
    runEvent([this] { Unload(vbFormControlMenu); });
}

void Form::keyPressed(int key) {
    runEvent([this, key] {
        int KeyAscii = key;
        Form_KeyPress(KeyAscii);
    });
}

void Form::windowResized() {
    if (loaded_) runEvent([this] { Form_Resize(); });
}

namespace {

// The headless platforms used without a screen have no stacking order to
// change, and say so on every raise: there is nothing to bring forward.
void bringForward(QWidget* window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    window->raise();
}

}  // namespace

void Form::Show() {
    if (!loaded_) {
        Warning(QStringLiteral("Show on an unloaded window"));
        return;
    }
    followMainWindow();
    window_->show();
    bringForward(window_);
    window_->activateWindow();
}

void Form::showWithoutFocus() {
    if (!loaded_) {
        Warning(QStringLiteral("Show on an unloaded window"));
        return;
    }
    followMainWindow();
    // The window system reads it as the window is mapped (on X11 a user
    // time of 0, which tells the window manager not to give it the focus).
    window_->winId();
    QWindow* own = window_->windowHandle();
    if (own) own->setProperty("_q_showWithoutActivating", true);
    window_->show();
    bringForward(window_);
    if (own) own->setProperty("_q_showWithoutActivating", QVariant());
}

void Form::followMainWindow() {
    Form* main = mainWindowSlot();
    if (!main || main == this || !main->loaded_) return;
    // The native windows exist from here on; the window system keeps a
    // transient window above its parent.
    // A window manager learns that a window belongs in front of another
    // from WM_TRANSIENT_FOR, which Qt writes only for windows of a dialog
    // type: such a window keeps the buttons of an ordinary one.
    if (window_->windowType() != Qt::Dialog)
        window_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window_->winId();
    main->window_->winId();
    QWindow* own = window_->windowHandle();
    QWindow* parent = main->window_->windowHandle();
    if (own && parent && own->transientParent() != parent) own->setTransientParent(parent);
}

QPoint Form::origin() const {
    Form* main = mainWindowSlot();
    if (!main || main == this || !main->loaded_) return {};
    main->window_->layout()->activate();
    return main->client_->mapToGlobal(QPoint(0, 0));
}

void Form::Hide() { window_->hide(); }

bool Form::Visible() const { return window_->isVisible(); }

void Form::setVisible(bool on) {
    if (on) {
        Show();
    } else {
        Hide();
    }
}

int Form::WindowState() const {
    const Qt::WindowStates s = window_->windowState();
    if (s & Qt::WindowMinimized) return vbMinimized;
    if (s & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int state) {
    Qt::WindowStates s = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == vbMinimized) s |= Qt::WindowMinimized;
    if (state == vbMaximized) s |= Qt::WindowMaximized;
    window_->setWindowState(s);
}

void Form::Refresh() { window_->repaint(); }

void Form::SetFocus() {
    window_->activateWindow();
    window_->setFocus();
}

void Form::setCaption(const QString& caption) {
    caption_ = caption;
    window_->setWindowTitle(caption);
}

bool Form::Enabled() const { return window_->isEnabled(); }
void Form::setEnabled(bool on) { window_->setEnabled(on); }

// Left and Top read from the origin they were set from, so a window placed
// before the main window came reads back as placed (the origin rides on the
// top-level widget).
namespace {
const char* const kPlacedOrigin = "snvPlacedOrigin";
QPoint placedOrigin(const QWidget& w) { return w.property(kPlacedOrigin).toPoint(); }
}  // namespace

double Form::Left() const { return geometry_.left(*window_, placedOrigin(*window_).x()); }
double Form::Top() const { return geometry_.top(*window_, placedOrigin(*window_).y()); }
double Form::Width() const { return geometry_.width(*window_); }
double Form::Height() const { return geometry_.height(*window_); }
void Form::setLeft(double twips) {
    const QPoint o = origin();
    window_->setProperty(kPlacedOrigin, QPoint(o.x(), placedOrigin(*window_).y()));
    geometry_.setLeft(*window_, twips, o.x());
}
void Form::setTop(double twips) {
    const QPoint o = origin();
    window_->setProperty(kPlacedOrigin, QPoint(placedOrigin(*window_).x(), o.y()));
    geometry_.setTop(*window_, twips, o.y());
}
void Form::setWidth(double twips) { geometry_.setWidth(*window_, twips); }
void Form::setHeight(double twips) { geometry_.setHeight(*window_, twips); }
void Form::Move(double left, double top, double width, double height) {
    const QPoint o = origin();
    window_->setProperty(kPlacedOrigin, o);
    geometry_.move(*window_, left, top, width, height, o);
}

double Form::ScaleWidth() const {
    window_->layout()->activate();  // lays out a hidden window too
    return pixelsToTwipsX(client_->width());
}

double Form::ScaleHeight() const {
    window_->layout()->activate();
    return pixelsToTwipsY(client_->height());
}

double Form::OverhangRight() const {
    const QScreen* s = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!s) return 0;
    const int over = window_->frameGeometry().right() - s->availableGeometry().right();
    return over > 0 ? pixelsToTwipsX(over) : 0;
}

double Form::RoomLeft() const {
    const QScreen* s = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!s) return 0;
    const int room = window_->frameGeometry().left() - s->availableGeometry().left();
    return room > 0 ? pixelsToTwipsX(room) : 0;
}

double Form::FrameWidthExtra() const {
    const int extra = window_->frameGeometry().width() - window_->geometry().width();
    return extra > 0 ? pixelsToTwipsX(extra) : 0;
}

QWidget* Form::widget() const { return window_; }
QWidget* Form::containerWidget() const { return client_; }

QMenuBar* Form::menuBar() {
    if (!menuBar_) {
        menuBar_ = new QMenuBar(window_);
        window_->layout()->setMenuBar(menuBar_);
    }
    return menuBar_;
}

void Form::addBottomBar(QWidget* bar) { window_->layout()->addWidget(bar); }

std::vector<Form*> Forms::loaded() { return loadedList(); }

void Forms::flushUnloaded() {
    // Deleting a window also drops its pending deferred delete.
    while (!dyingList().empty()) destroy(dyingList().back());
}

void Forms::destroy(Form* f) {
    f->loaded_ = false;
    f->window_->detach();
    delete f;
}

void Forms::setMainWindow(Form* main) { mainWindowSlot() = main; }
Form* Forms::mainWindow() { return mainWindowSlot(); }

void Forms::resetAll() {
    flushUnloaded();
    while (!loadedList().empty()) destroy(loadedList().back());
}

Form* Forms::find(const std::type_info& type) {
    for (Form* f : loadedList()) {
        if (*f->type_ == type) return f;
    }
    return nullptr;
}

void Forms::adopt(const std::type_info& type, std::size_t size, Form* f) {
    f->type_ = &type;
    f->size_ = size;
    f->loaded_ = true;
    loadedList().push_back(f);
    f->Form_Load();
}

void resetAllForms() { Forms::resetAll(); }

}  // namespace snv
