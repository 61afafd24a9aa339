#pragma once
// Windows. Every window is a class derived from FormOf<itself> with at most one
// instance for the whole program, created and loaded on first use:
//
//     class frmSetup : public FormOf<frmSetup> {
//     public:
//         frmSetup();                        // builds the controls (designer state)
//         void Form_Load() override;         // runs at every load
//         void Form_Unload(int& Cancel) override;
//         CommandButton Command1{this};
//         ...
//     };
//     frmSetup::instance().Show();           // loads it first if needed (Form_Load runs)
//     frmSetup::isLoaded();                  // asks without loading
//     Forms::unload<frmSetup>();             // the Unload statement from elsewhere
//     Unload();                              // inside the window: unload itself
//
// Unloading asks QueryUnload and then Form_Unload; either may set Cancel to keep
// the window. An unloaded window counts as unloaded at once: instance() then
// creates a fresh one whose constructor and Form_Load run again. The old object
// is destroyed only when control is back in the event loop (deleteLater), so a
// handler may unload its own window and go on using its members until it
// returns. Its timers (snv::Timer members) are switched off at the unload, and
// it receives no further window events. Never keep a reference to a window
// across its unload; go through instance() again.
//
// Positions and sizes are in twips (see screen.h). Left and Top are the
// window's outer position on the screen, Width and Height its size without the
// window manager's frame; ScaleWidth and ScaleHeight give the client area (below
// the menu bar, above a status bar), in which controls are placed.
//
// A program may name one window its main window (Forms::setMainWindow). While
// it is loaded, every other window stays in front of it (transient for it), and
// their Left and Top count from the top-left of its client area, so a window
// placed at (0, 0) stands below the main window's menu bar, not over it.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/screen.h"

class QWidget;
class QMenuBar;

namespace snv {

// Anything controls can be placed on: a window's client area, a frame, a picture box.
class Container {
public:
    virtual QWidget* containerWidget() const = 0;

protected:
    ~Container() = default;
};

// Why a window is being unloaded (second argument of QueryUnload).
enum UnloadMode {
    vbFormControlMenu = 0,
    vbFormCode = 1,
    vbAppWindows = 2,
    vbAppTaskManager = 3,
    vbFormMDIForm = 4,
    vbFormOwner = 5
};
// WindowState values.
enum FormWindowState { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

class FormWindow;

class Form : public QObject, public Container {
public:
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Handlers a window overrides.
    virtual void Form_Load() {}
    virtual void QueryUnload(int& Cancel, int UnloadMode) {}
    virtual void Form_Unload(int& Cancel) {}
    virtual void Form_Resize() {}
    // A character key pressed in the window and not taken by a control.
    virtual void Form_KeyPress(int& KeyAscii) {}

    // Unloads the window (QueryUnload, then Form_Unload). True when it is unloaded
    // now or was not loaded; false when a handler cancelled or the window is already
    // in the middle of unloading.
    bool Unload(int mode = vbFormCode);
    bool Loaded() const { return loaded_; }
    // Runs hook when the window unloads, between QueryUnload (when it did not
    // cancel) and Form_Unload, whether or not the window was ever shown; hooks
    // run in the order they were added. The data controls of the window write
    // their changed row here (their Validate event comes before Form_Unload).
    // A hook is dropped when its owner is destroyed.
    void onUnload(QObject* owner, std::function<void()> hook);

    // Shows the window and brings it to the front.
    void Show();
    // Shows it in front without taking the keyboard from the window the
    // operator is working in: for a window an unattended path shows (the
    // loading window of a set load), whose appearing must not send the
    // operator's next keys elsewhere.
    void showWithoutFocus();
    void Hide();
    bool Visible() const;
    void setVisible(bool on);
    int WindowState() const;
    void setWindowState(int state);
    // Repaints at once.
    void Refresh();
    void SetFocus();
    // The title bar text, returned exactly as set (an ampersand is shown as itself).
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool Enabled() const;
    void setEnabled(bool on);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    // Negative width or height leaves that size as it is.
    void Move(double left, double top, double width = -1, double height = -1);
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Twips by which the window's right edge lies past the right edge of its
    // screen's free area; 0 when it fits.
    double OverhangRight() const;
    // Twips between the window's left frame edge and the left edge of its
    // screen's free area; 0 when it is at or past it.
    double RoomLeft() const;
    // Twips the window manager's frame adds to the window's width (its left
    // and right borders); 0 while the window has never been shown.
    double FrameWidthExtra() const;

    // The top-level widget (for platform code and tests).
    QWidget* widget() const;
    // The client area that controls are placed on.
    QWidget* containerWidget() const override;
    // The menu bar, created on first use (menus are placed through Menu in controls.h).
    QMenuBar* menuBar();
    // Puts a bar (the status bar) under the client area.
    void addBottomBar(QWidget* bar);

protected:
    Form();

private:
    friend class Forms;
    friend class FormWindow;
    void finishUnload();
    void windowResized();
    void closeRequested();
    void keyPressed(int key);
    // Where this window's (0, 0) lies on the screen, in pixels.
    QPoint origin() const;
    // Keeps this window in front of the main window.
    void followMainWindow();

    FormWindow* window_ = nullptr;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::size_t size_ = 0;
    bool loaded_ = false;
    bool unloading_ = false;
    QString caption_;
    QString tag_;
    TwipsGeometry geometry_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> unloadHooks_;
};

// The program's windows, one per class.
class Forms {
public:
    // The window of class T, created and loaded (Form_Load) when not loaded.
    template <class T>
    static T& get() {
        if (Form* f = find(typeid(T))) return static_cast<T&>(*f);
        T* f = new T();
        adopt(typeid(T), sizeof(T), f);
        return *f;
    }
    template <class T>
    static bool isLoaded() {
        return find(typeid(T)) != nullptr;
    }
    // Unloads the window of class T when it is loaded; see Form::Unload.
    template <class T>
    static bool unload(int mode = vbFormCode) {
        Form* f = find(typeid(T));
        return f ? f->Unload(mode) : true;
    }
    // Loaded windows in the order they were loaded.
    static std::vector<Form*> loaded();
    // Destroys unloaded windows now instead of at the next return to the event
    // loop (tests; never from inside a handler of such a window).
    static void flushUnloaded();
    // See resetAllForms().
    static void resetAll();
    // The window the others stay in front of and are placed in; nullptr for none.
    // Unloading it clears it.
    static void setMainWindow(Form* main);
    static Form* mainWindow();

private:
    static void destroy(Form* f);
    static Form* find(const std::type_info& type);
    static void adopt(const std::type_info& type, std::size_t size, Form* f);
};

// Base of every window class: adds T::instance() and T::isLoaded().
template <class T>
class FormOf : public Form {
public:
    static T& instance() { return Forms::get<T>(); }
    static bool isLoaded() { return Forms::isLoaded<T>(); }
};

// Destroys every window, loaded or unloaded, without running any handler (tests,
// and the end of the program before the application object goes).
void resetAllForms();

}  // namespace snv
