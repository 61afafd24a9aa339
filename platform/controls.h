#pragma once
// Controls that windows place on themselves and that handlers drive by the
// classic property names.
//
// The pattern every control follows (keep to it when adding one):
// - A class derived from Control. Its constructor takes the Container it sits on
//   (a window, a Frame, a PictureBox), creates its Qt widget as a child of
//   container->containerWidget() and hands it to Control together with the
//   palette roles that show BackColor and ForeColor and the default colours.
//   Control gives every control Visible, Enabled, ToolTipText, Tag, BackColor,
//   ForeColor, geometry in twips (Left, Top, Width, Height, Move), SetFocus and
//   the GotFocus / LostFocus events.
// - Properties are a getter with the classic name and a setter named set<Name>:
//   Caption() / setCaption(). What handlers test as state (colours, captions,
//   texts) is kept in the wrapper and returned exactly as it was set; the widget
//   only shows it.
// - Events are public std::function members named as the event (Click, Change,
//   DblClick). As in the classic controls, a value event runs both when the
//   operator changes the value and when code does, and only on a real change.
//   A change by code blocks the widget's signals and calls the handler directly,
//   so it runs once and its failures reach the code that made the change; a
//   handler started by the operator runs through runEvent() (event.h).
// - Lists are 0-based (ListIndex -1: nothing chosen); status bar panels are
//   1-based. An index outside the list throws std::out_of_range.
//
// Placing and reading, in a window's constructor and handlers:
//     CommandButton Cmd7th{this};                      // member of the window
//     Frame Frame1{this};                              // declared before what it holds
//     OptionButton Option1{&Frame1};
//     ControlArray<Label> Label1{this, 0, 21};         // elements 0..21
//     Cmd7th.Move(120, 3600, 1095, 375);               // twips
//     Cmd7th.setCaption("Ply7 On");
//     Cmd7th.Click = [this] { Cmd7th_Click(); };
//     if (Cmd7th.BackColor() == 0xFF8080) ...

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/form.h"
#include "platform/screen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace snv {

class EventWatcher;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* widget() const { return widget_; }

    bool Visible() const { return visible_; }
    void setVisible(bool on);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    Color BackColor() const { return back_; }
    void setBackColor(Color c);
    Color ForeColor() const { return fore_; }
    void setForeColor(Color c);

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
    // 0 brings the control in front of its siblings, 1 sends it behind them.
    void ZOrder(int position = 0);

    void SetFocus();
    // Repaints at once.
    void Refresh();

    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    // A mouse button pressed on the control, before its click: the button
    // (1 left, 2 right, 4 middle), the shift state (1 Shift, 2 Ctrl, 4 Alt)
    // and the place on the control in twips.
    std::function<void(int Button, int Shift, double X, double Y)> MouseDown;

protected:
    Control(QWidget* widget, QPalette::ColorRole backRole, Color back, QPalette::ColorRole foreRole, Color fore);
    // The widget to create a control's widget in.
    static QWidget* parentWidget(Container* on);
    // Called when the operator clicks the widget (controls without a click signal).
    virtual void clicked() {}

private:
    friend class EventWatcher;
    void applyColors();

    QPointer<QWidget> widget_;
    EventWatcher* watcher_ = nullptr;
    QPalette::ColorRole backRole_, foreRole_;
    Color back_, fore_;
    bool colorsSet_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    QString toolTip_;
    QString tag_;
    TwipsGeometry geometry_;
};

// A text on the window. Wraps its caption, shows it as plain text.
class Label : public Control {
public:
    explicit Label(Container* on);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);

    std::function<void()> Click;

protected:
    void clicked() override;

private:
    QLabel* label_;
    QString caption_;
};

class CommandButton : public Control {
public:
    explicit CommandButton(Container* on);
    QString Caption() const { return caption_; }
    // An ampersand marks the access key; "&&" shows one ampersand.
    void setCaption(const QString& caption);
    // Always false; setting it true presses the button (runs Click).
    bool Value() const { return false; }
    void setValue(bool press);

    std::function<void()> Click;

private:
    QPushButton* button_;
    QString caption_;
};

// One line of text.
class TextBox : public Control {
public:
    explicit TextBox(Container* on);
    QString Text() const;
    void setText(const QString& text);
    bool Locked() const;
    void setLocked(bool on);
    // Shows each character as an asterisk (a password box).
    void setMasked(bool on);

    // Runs when the text changes, typed or set by code.
    std::function<void()> Change;

private:
    QLineEdit* edit_;
};

// Value 0 unticked, 1 ticked, 2 greyed (only code sets 2).
class CheckBox : public Control {
public:
    explicit CheckBox(Container* on);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    int Value() const;
    void setValue(int value);  // a value outside 0..2 is refused (no change)

    // Runs when the value changes, clicked or set by code.
    std::function<void()> Click;

private:
    QCheckBox* box_;
    QString caption_;
};

// Option buttons on the same container form one group: one is on at a time.
class OptionButton : public Control {
public:
    explicit OptionButton(Container* on);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool Value() const;
    void setValue(bool on);

    // Runs when the button becomes the chosen one, clicked or set by code.
    std::function<void()> Click;

private:
    QRadioButton* button_;
    QString caption_;
};

// Style 0: a list with an edit field (Text may hold any text); style 2: a list only.
enum ComboStyle { vbComboDropdown = 0, vbComboDropdownList = 2 };

class ComboBox : public Control {
public:
    explicit ComboBox(Container* on, int style = vbComboDropdown);
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    void setList(int index, const QString& text);
    // The chosen item, -1 when none (with an edit field: when the text is not the chosen item's).
    int ListIndex() const;
    void setListIndex(int index);
    QString Text() const;
    // With an edit field, sets the text; without one, chooses the item with that text if there is one.
    void setText(const QString& text);
    long long ItemData(int index) const;
    void setItemData(int index, long long data);
    // Index of the item added last.
    int NewIndex() const { return newIndex_; }

    // Click: an item is chosen (by the operator, or by code through ListIndex).
    std::function<void()> Click;
    // Change: the edit field's text changes (typed, or set by code).
    std::function<void()> Change;
    // Scroll: the open list is scrolled.
    std::function<void()> Scroll;

private:
    void check(int index) const;
    QComboBox* combo_;
    int newIndex_ = -1;
};

class ListBox : public Control {
public:
    explicit ListBox(Container* on);
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    void setList(int index, const QString& text);
    int ListIndex() const;
    void setListIndex(int index);
    // The chosen item's text ("" when none).
    QString Text() const;
    long long ItemData(int index) const;
    void setItemData(int index, long long data);
    int NewIndex() const { return newIndex_; }

    // Click: the chosen item changes (by the operator or by code).
    std::function<void()> Click;
    std::function<void()> DblClick;

private:
    void check(int index) const;
    QListWidget* list_;
    int newIndex_ = -1;
    int lastIndex_ = -1;
};

// A captioned box that holds other controls.
class Frame : public Control, public Container {
public:
    explicit Frame(Container* on);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    QWidget* containerWidget() const override;

    std::function<void()> Click;

protected:
    void clicked() override;

private:
    QGroupBox* box_;
    QString caption_;
};

// A picture from a file.
class Image : public Control {
public:
    explicit Image(Container* on);
    QString Picture() const { return picture_; }
    // Shows the picture in the file ("" clears it); false when it cannot be read.
    bool setPicture(const QString& file);

    std::function<void()> Click;

protected:
    void clicked() override;

private:
    QLabel* label_;
    QString picture_;
};

// A picture that can also hold other controls.
class PictureBox : public Image, public Container {
public:
    explicit PictureBox(Container* on);
    QWidget* containerWidget() const override { return widget(); }
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Container* on);
    int Min() const;
    int Max() const;
    int Value() const;
    void setMin(int v);
    void setMax(int v);
    // A value outside Min..Max is refused and leaves Value as it is (the
    // classic control raised an error there, which its callers skip).
    void setValue(int v);

private:
    QProgressBar* bar_;
};

class StatusPanel {
public:
    explicit StatusPanel(QLabel* label);
    QString Text() const { return text_; }
    void setText(const QString& text);
    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);
    double Width() const;
    void setWidth(double twips);
    // The width the panel needs to show `text` whole, measured with its own font and frame.
    double TextWidth(const QString& text) const;

private:
    QPointer<QLabel> label_;
    QString text_;
    QString toolTip_;
};

// The bar of text panels under a window's client area.
class StatusBar : public Control {
public:
    StatusBar(Form* on, int panelCount);
    // Panel 1..Count.
    StatusPanel& Panels(int index) const;
    int Count() const { return static_cast<int>(panels_.size()); }

private:
    QStatusBar* bar_;
    std::vector<std::unique_ptr<StatusPanel>> panels_;
};

// A menu of the window's menu bar (made on a Form), or an item of a menu (made
// on a Menu). A menu that gets items becomes a submenu. The caption "-" makes a
// separator. Click runs when an item is chosen, and when a menu opens.
class Menu {
public:
    explicit Menu(Form* on, const QString& caption = {});
    // The shortcut in the toolkit's text form ("F12", "Ctrl+W").
    explicit Menu(Menu* on, const QString& caption = {}, const QString& shortcut = {});
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString Shortcut() const { return shortcut_; }
    bool Checked() const { return checked_; }
    void setChecked(bool on);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    QAction* action() const { return action_; }
    // The menu of its items, made on first use.
    QMenu* submenu();

    std::function<void()> Click;

private:
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
    QString caption_, shortcut_, tag_;
    bool checked_ = false, enabled_ = true, visible_ = true;
};

// A control array: elements by index, as loaded (they need not be contiguous).
// The element type is made from the parent alone (T(Parent*)).
template <class T, class Parent = Container>
class ControlArray {
public:
    explicit ControlArray(Parent* on) : on_(on) {}
    ControlArray(Parent* on, int first, int last) : on_(on) {
        for (int i = first; i <= last; ++i) add(i);
    }

    T& operator()(int index) const {
        auto it = items_.find(index);
        if (it == items_.end())
            throw std::out_of_range("control array element " + std::to_string(index) + " does not exist");
        return *it->second;
    }
    bool exists(int index) const { return items_.count(index) != 0; }
    // Loads element index (it must not exist yet) and runs the setup on it.
    T& add(int index) { return add(index, on_); }
    // Loads element index on another container (an array whose elements sit
    // on different frames or tabs).
    T& add(int index, Parent* on) {
        if (exists(index)) throw std::logic_error("control array element " + std::to_string(index) + " already exists");
        T& c = *(items_[index] = std::make_unique<T>(on));
        if (setup_) setup_(index, c);
        return c;
    }
    // Unloads element index; never from inside one of that element's own handlers.
    void remove(int index) { items_.erase(index); }
    int Count() const { return static_cast<int>(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    std::vector<int> indexes() const {
        std::vector<int> out;
        for (const auto& [i, c] : items_) out.push_back(i);
        return out;
    }
    // Runs fn on every element now and on every element added later (placement,
    // event wiring: a.setup([this](int i, T& c) { c.Click = [this, i] { a_Click(i); }; })).
    void setup(std::function<void(int, T&)> fn) {
        setup_ = std::move(fn);
        for (auto& [i, c] : items_) setup_(i, *c);
    }

private:
    Parent* on_;
    std::map<int, std::unique_ptr<T>> items_;
    std::function<void(int, T&)> setup_;
};

}  // namespace snv
