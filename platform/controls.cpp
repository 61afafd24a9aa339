/*
 * Wraps Qt widgets as form controls with twip coordinates, simple properties and handlers such as
 * Click and Change that the form assigns. What the operator does arrives by a Qt signal or by the
 * event watcher and goes to the handler through runEvent. What code sets is written with the
 * widget's signals blocked, and the setter then calls the handler itself, as a rule only when the
 * value changed. A derived constructor creates the Qt widget and passes it to Control, which
 * watches it and deletes it unless Qt has done so first.
 */
#include "platform/controls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextDocument>

#include "platform/event.h"
#include "platform/screen.h"

namespace snv {

// Hands a widget's focus changes and plain clicks to its Control.
class EventWatcher : public QObject {
public:
    EventWatcher(Control* c, QObject* parent) : QObject(parent), control_(c) {}
    // After this the filter passes events by without touching the control, which matters while the
    // control is being destroyed and its widget still sends events.
    void detach() { control_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!control_) return false;
        switch (e->type()) {
        case QEvent::FocusIn: runEvent(control_->GotFocus); break;
        case QEvent::FocusOut: runEvent(control_->LostFocus); break;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!control_->MouseDown) break;
            // Buttons are reported as 1 left, 2 right, 4 middle and 0 for others.
            const int button = me->button() == Qt::LeftButton     ? 1
                               : me->button() == Qt::RightButton  ? 2
                               : me->button() == Qt::MiddleButton ? 4
                                                                  : 0;
            const Qt::KeyboardModifiers m = me->modifiers();
            // The modifier keys are added up as bits: 1 Shift, 2 Control, 4 Alt. Shift and Alt
            // together give 1 | 4 = 5.
            const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0);
            // Qt gives the position in pixels within the widget, handlers expect twips: at 15
            // twips per pixel, pixel 10 becomes 150.
            const double x = me->position().x() * Screen::TwipsPerPixelX();
            const double y = me->position().y() * Screen::TwipsPerPixelY();
            Control* c = control_;
            // The handler gets copies of the values, since the Qt event belongs to the caller of
            // this filter.
            runEvent([c, button, shift, x, y] {
                if (c->MouseDown) c->MouseDown(button, shift, x, y);
            });
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            auto* w = qobject_cast<QWidget*>(watched);
            // A click counts when the left button is released inside the widget; dragging out
            // before letting go cancels it.
            if (me->button() == Qt::LeftButton && w && w->rect().contains(me->position().toPoint())) {
                Control* c = control_;
                runEvent([c] { c->clicked(); });
            }
            break;
        }
        default: break;
        }
        // Events are only observed: false leaves the widget to do its own work with them.
        return false;
    }

private:
    Control* control_;
};

namespace {
// Tooltips are shown as plain text even when they look like markup.
QString plainToolTip(const QString& text) {
    // Qt would render text that looks like markup, so such text is escaped and wrapped in a
    // paragraph, which shows its characters literally. Other text must stay as it is, because
    // escapes in it would be shown as typed.
    return Qt::mightBeRichText(text) ? QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()) : text;
}

void checkIndex(int index, int count) {
    // Valid positions are 0 to count - 1, so an empty list refuses each index. Callers that accept
    // -1 for "nothing chosen" must handle it before coming here.
    if (index < 0 || index >= count)
        throw std::out_of_range("list index " + std::to_string(index) + " is out of range");
}
}  // namespace

// ---- Control

Control::Control(QWidget* widget, QPalette::ColorRole backRole, Color back, QPalette::ColorRole foreRole, Color fore)
    : widget_(widget), backRole_(backRole), foreRole_(foreRole), back_(back), fore_(fore) {
    // The watcher is a child of the widget and dies with it. The colours are only stored at this
    // point; the widget keeps its system look until a colour is set.
    watcher_ = new EventWatcher(this, widget);
    widget->installEventFilter(watcher_);
    // Qt leaves a child added to an already visible parent hidden until it is shown explicitly.
    widget->show();
}

Control::~Control() {
    // A Qt parent may have deleted the widget already, and the watcher with it, so neither may be
    // touched then. Otherwise detach first: deleting the widget can still send events, such as a
    // loss of focus.
    if (widget_) {
        watcher_->detach();
        delete widget_.data();
    }
}

QWidget* Control::parentWidget(Container* on) { return on->containerWidget(); }

void Control::setVisible(bool on) {
    // The wish is kept apart from the widget, whose own isVisible is also false while a parent is
    // hidden.
    visible_ = on;
    widget_->setVisible(on);
}

void Control::setEnabled(bool on) {
    enabled_ = on;
    widget_->setEnabled(on);
}

void Control::setToolTipText(const QString& text) {
    toolTip_ = text;
    widget_->setToolTip(plainToolTip(text));
}

void Control::setBackColor(Color c) {
    back_ = c;
    applyColors();
}

void Control::setForeColor(Color c) {
    fore_ = c;
    applyColors();
}

void Control::applyColors() {
    // Colours are resolved against the application's palette for this kind of widget, not the
    // widget's own, which may already hold colours set here.
    const QPalette system = QApplication::palette(widget_);
    QPalette p = widget_->palette();
    p.setColor(backRole_, toQColor(back_, system));
    p.setColor(foreRole_, toQColor(fore_, system));
    widget_->setPalette(p);
    // A child widget does not paint its Window colour by itself; without this a new back colour
    // would not show.
    if (backRole_ == QPalette::Window) widget_->setAutoFillBackground(true);
}

void Control::ZOrder(int position) {
    // 1 sends the control behind its siblings; any other value brings it to the front.
    if (position == 1) {
        widget_->lower();
    } else {
        widget_->raise();
    }
}

double Control::Left() const { return geometry_.left(*widget_); }
double Control::Top() const { return geometry_.top(*widget_); }
double Control::Width() const { return geometry_.width(*widget_); }
double Control::Height() const { return geometry_.height(*widget_); }
void Control::setLeft(double twips) { geometry_.setLeft(*widget_, twips); }
void Control::setTop(double twips) { geometry_.setTop(*widget_, twips); }
void Control::setWidth(double twips) { geometry_.setWidth(*widget_, twips); }
void Control::setHeight(double twips) { geometry_.setHeight(*widget_, twips); }
void Control::Move(double left, double top, double width, double height) {
    geometry_.move(*widget_, left, top, width, height);
}

void Control::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

// repaint() paints before it returns, unlike update(), so progress shows even while the caller
// keeps the event loop waiting.
void Control::Refresh() { widget_->repaint(); }

// ---- Label

Label::Label(Container* on)
    : Control(new QLabel(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      label_(static_cast<QLabel*>(widget())) {
    // Keeps Qt from rendering a caption that looks like markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    label_->setText(caption);
}

void Label::clicked() {
    // Called directly, because the watcher already reaches clicked() through runEvent.
    if (Click) Click();
}

// ---- CommandButton

CommandButton::CommandButton(Container* on)
    : Control(new QPushButton(parentWidget(on)), QPalette::Button, vbButtonFace, QPalette::ButtonText, vbButtonText),
      button_(static_cast<QPushButton*>(widget())) {
    // In a dialog an auto-default button would be pressed by Enter while it has the focus.
    button_->setAutoDefault(false);
    // The button's own signal also covers presses from the keyboard, which the watcher's mouse
    // events would miss.
    QObject::connect(button_, &QPushButton::clicked, [this] { runEvent(Click); });
}

void CommandButton::setCaption(const QString& caption) {
    caption_ = caption;
    button_->setText(caption);
}

void CommandButton::setValue(bool press) {
    // Setting true acts as a press and leaves no state behind; false does nothing.
    if (press && Click) Click();
}

// ---- TextBox

TextBox::TextBox(Container* on)
    : Control(new QLineEdit(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      edit_(static_cast<QLineEdit*>(widget())) {
    // textEdited comes from the operator's typing only. setText() does not send it and so calls
    // Change itself, which keeps one change from being reported twice.
    QObject::connect(edit_, &QLineEdit::textEdited, [this] { runEvent(Change); });
}

QString TextBox::Text() const { return edit_->text(); }

void TextBox::setText(const QString& text) {
    // Writing the text already there raises no Change, so a handler that sets the same text again
    // does not call itself for ever.
    if (text == edit_->text()) return;
    {
        QSignalBlocker block(edit_);
        edit_->setText(text);
    }
    if (Change) Change();
}

bool TextBox::Locked() const { return edit_->isReadOnly(); }
void TextBox::setLocked(bool on) { edit_->setReadOnly(on); }
// Masking affects the display only; Text() still returns what was typed.
void TextBox::setMasked(bool on) { edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }

// ---- CheckBox

CheckBox::CheckBox(Container* on)
    : Control(new QCheckBox(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      box_(static_cast<QCheckBox*>(widget())) {
    QObject::connect(box_, &QCheckBox::clicked, [this] {
        // The operator only ticks and unticks; a greyed box becomes ticked.
        if (box_->checkState() == Qt::PartiallyChecked) {
            // Once setValue(2) has greyed the box, Qt makes it three-state and a click on an
            // unticked box stops at greyed. Moving on to ticked here keeps the operator's clicks
            // between two states.
            QSignalBlocker block(box_);
            box_->setCheckState(Qt::Checked);
        }
        runEvent(Click);
    });
}

void CheckBox::setCaption(const QString& caption) {
    caption_ = caption;
    box_->setText(caption);
}

int CheckBox::Value() const {
    switch (box_->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int value) {
    // Values other than 0 (unticked), 1 (ticked) and 2 (greyed) are ignored, and setting the
    // present value runs no Click.
    if (value < 0 || value > 2 || value == Value()) return;
    {
        QSignalBlocker block(box_);
        box_->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    if (Click) Click();
}

// ---- OptionButton

OptionButton::OptionButton(Container* on)
    : Control(new QRadioButton(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      button_(static_cast<QRadioButton*>(widget())) {
    QObject::connect(button_, &QRadioButton::toggled, [this](bool checked) {
        // Choosing one button also switches off another of the group, which sends toggled too;
        // only the one switched on runs its Click.
        if (checked) runEvent(Click);
    });
}

void OptionButton::setCaption(const QString& caption) {
    caption_ = caption;
    button_->setText(caption);
}

bool OptionButton::Value() const { return button_->isChecked(); }

void OptionButton::setValue(bool on) {
    if (on == Value()) return;
    {
        QSignalBlocker block(button_);
        if (on) {
            button_->setChecked(true);  // the others of the group go off
        } else {
            // A group's chosen button cannot be switched off directly.
            button_->setAutoExclusive(false);
            // With the exclusive rule lifted for a moment the button can go off, leaving its group
            // with nothing chosen.
            button_->setChecked(false);
            button_->setAutoExclusive(true);
        }
    }
    // Switching off is silent, just as it is when the operator chooses another button.
    if (on && Click) Click();
}

// ---- ComboBox

ComboBox::ComboBox(Container* on, int style)
    : Control(new QComboBox(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      combo_(static_cast<QComboBox*>(widget())) {
    if (style != vbComboDropdownList) {
        combo_->setEditable(true);
        // Enter in the edit field must not add the typed text to the list, and without a completer
        // Qt does not finish the text while it is typed.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->setCompleter(nullptr);
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this] { runEvent(Change); });
    }
    // activated is sent for the operator's choice only, also when the same item is chosen again.
    QObject::connect(combo_, &QComboBox::activated, [this] { runEvent(Click); });
    QObject::connect(combo_->view()->verticalScrollBar(), &QScrollBar::valueChanged, [this] {
        // The scroll bar also moves while the closed list is filled or positioned; that is not the
        // operator's scrolling.
        if (combo_->view()->isVisible()) runEvent(Scroll);
    });
}

void ComboBox::check(int index) const { checkIndex(index, combo_->count()); }

void ComboBox::AddItem(const QString& item, int index) {
    const int at = index < 0 ? combo_->count() : index;
    // A negative index appends, and an index equal to the count is a valid place to insert. Beyond
    // that check() always throws: with 3 items, 3 is accepted and 4 is not.
    if (at > combo_->count()) check(at);
    QSignalBlocker block(combo_);
    const int before = combo_->currentIndex();
    const QString text = combo_->currentText();
    combo_->insertItem(at, item);
    // Adding to an empty list must not choose an item.
    if (before < 0 && combo_->currentIndex() >= 0) {
        combo_->setCurrentIndex(-1);
        // Choosing -1 empties the edit field, so text typed before the item was added is put back.
        if (combo_->isEditable()) combo_->setEditText(text);
    }
    newIndex_ = at;
}

void ComboBox::RemoveItem(int index) {
    check(index);
    QSignalBlocker block(combo_);
    const bool wasChosen = combo_->currentIndex() == index;
    const QString text = combo_->currentText();
    combo_->removeItem(index);
    // Qt would move on to a neighbouring item. Nothing is chosen instead, the edit field keeps its
    // text, and no Click runs.
    if (wasChosen) {
        combo_->setCurrentIndex(-1);
        if (combo_->isEditable()) combo_->setEditText(text);
    }
}

void ComboBox::Clear() {
    QSignalBlocker block(combo_);
    combo_->clear();
    if (combo_->isEditable()) combo_->clearEditText();
    newIndex_ = -1;
}

int ComboBox::ListCount() const { return combo_->count(); }

QString ComboBox::List(int index) const {
    check(index);
    return combo_->itemText(index);
}

void ComboBox::setList(int index, const QString& text) {
    check(index);
    QSignalBlocker block(combo_);
    combo_->setItemText(index, text);
}

int ComboBox::ListIndex() const {
    const int i = combo_->currentIndex();
    // Qt keeps the current index while the operator types over it. If item 2 is "Red" and the
    // field now reads "Redd", the text is no longer that item and the answer is -1.
    if (i >= 0 && combo_->isEditable() && combo_->itemText(i) != combo_->currentText()) return -1;
    return i;
}

void ComboBox::setListIndex(int index) {
    if (index != -1) check(index);
    // Compared with ListIndex(), not Qt's current index, so an item whose text was typed over can
    // be chosen again.
    if (index == ListIndex()) return;
    {
        QSignalBlocker block(combo_);
        combo_->setCurrentIndex(index);
        // In that case Qt sees no change of index and would leave the typed text standing, so the
        // text is written explicitly.
        if (index >= 0 && combo_->isEditable()) combo_->setEditText(combo_->itemText(index));
    }
    if (Click) Click();
}

QString ComboBox::Text() const { return combo_->currentText(); }

void ComboBox::setText(const QString& text) {
    if (!combo_->isEditable()) {
        // Without an edit field, setting the text means choosing the first item with exactly this
        // text, case included. That runs Click instead of Change; a text not in the list leaves
        // the choice alone.
        const int i = combo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) setListIndex(i);
        return;
    }
    if (text == combo_->currentText()) return;
    {
        QSignalBlocker block(combo_);
        combo_->setEditText(text);
    }
    if (Change) Change();
}

long long ComboBox::ItemData(int index) const {
    check(index);
    // An item that was never given a number yields 0.
    return combo_->itemData(index).toLongLong();
}

void ComboBox::setItemData(int index, long long data) {
    check(index);
    combo_->setItemData(index, QVariant::fromValue(data));
}

// ---- ListBox

ListBox::ListBox(Container* on)
    : Control(new QListWidget(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      list_(static_cast<QListWidget*>(widget())) {
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
        const int i = ListIndex();
        // lastIndex_ is the choice last known here, so a selection signal that leaves it the same
        // runs no Click. Methods that change the list with signals blocked must bring it up to
        // date themselves.
        if (i == lastIndex_) return;
        lastIndex_ = i;
        runEvent(Click);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this] { runEvent(DblClick); });
}

void ListBox::check(int index) const { checkIndex(index, list_->count()); }

void ListBox::AddItem(const QString& item, int index) {
    const int at = index < 0 ? list_->count() : index;
    if (at > list_->count()) check(at);
    QSignalBlocker block(list_);
    list_->insertItem(at, item);
    newIndex_ = at;
    // Inserting above the chosen item shifts it: with item 3 chosen, an insert at 0 makes it 4.
    // Storing that now avoids a false Click later.
    lastIndex_ = ListIndex();
}

void ListBox::RemoveItem(int index) {
    check(index);
    QSignalBlocker block(list_);
    const bool wasChosen = ListIndex() == index;
    // takeItem() hands the item over to the caller, who must delete it.
    delete list_->takeItem(index);
    // Removing the chosen item leaves nothing chosen (the view would choose a neighbour).
    if (wasChosen) list_->clearSelection();
    lastIndex_ = ListIndex();
}

void ListBox::Clear() {
    QSignalBlocker block(list_);
    list_->clear();
    newIndex_ = -1;
    lastIndex_ = -1;
}

int ListBox::ListCount() const { return list_->count(); }

QString ListBox::List(int index) const {
    check(index);
    return list_->item(index)->text();
}

void ListBox::setList(int index, const QString& text) {
    check(index);
    list_->item(index)->setText(text);
}

int ListBox::ListIndex() const {
    // Read from the selection, because Qt's current row is a separate thing that can remain when
    // nothing is selected.
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    return chosen.isEmpty() ? -1 : list_->row(chosen.first());
}

void ListBox::setListIndex(int index) {
    if (index != -1) check(index);
    if (index == ListIndex()) return;
    {
        QSignalBlocker block(list_);
        if (index < 0) {
            // This leaves Qt's current row in place, but ListIndex() follows the selection and
            // returns -1.
            list_->clearSelection();
        } else {
            list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    // The selection handler did not run while signals were blocked, so the new choice is recorded
    // here, before Click can change it again.
    lastIndex_ = index;
    if (Click) Click();
}

QString ListBox::Text() const {
    const int i = ListIndex();
    return i < 0 ? QString() : list_->item(i)->text();
}

long long ListBox::ItemData(int index) const {
    check(index);
    // The number is stored with the item itself and so moves with it when others are inserted or
    // removed; 0 when none was set.
    return list_->item(index)->data(Qt::UserRole).toLongLong();
}

void ListBox::setItemData(int index, long long data) {
    check(index);
    list_->item(index)->setData(Qt::UserRole, QVariant::fromValue(data));
}

// ---- Frame

Frame::Frame(Container* on)
    : Control(new QGroupBox(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      box_(static_cast<QGroupBox*>(widget())) {}

void Frame::setCaption(const QString& caption) {
    caption_ = caption;
    box_->setTitle(caption);
}

// Controls created on the frame become children of the group box, so they move, hide and are
// disabled with it.
QWidget* Frame::containerWidget() const { return box_; }

void Frame::clicked() {
    if (Click) Click();
}

// ---- Image and PictureBox

Image::Image(Container* on)
    : Control(new QLabel(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      label_(static_cast<QLabel*>(widget())) {
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool Image::setPicture(const QString& file) {
    // An empty name removes the picture and counts as success.
    if (file.isEmpty()) {
        label_->clear();
        picture_.clear();
        return true;
    }
    const QPixmap pm(file);
    // A file that cannot be loaded leaves the old picture and its name in place, and false tells
    // the caller.
    if (pm.isNull()) return false;
    label_->setPixmap(pm);
    picture_ = file;
    return true;
}

void Image::clicked() {
    if (Click) Click();
}

PictureBox::PictureBox(Container* on) : Image(on) {}

// ---- ProgressBar

ProgressBar::ProgressBar(Container* on)
    : Control(new QProgressBar(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::Highlight, vbHighlight),
      bar_(static_cast<QProgressBar*>(widget())) {
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
}

int ProgressBar::Min() const { return bar_->minimum(); }
int ProgressBar::Max() const { return bar_->maximum(); }
int ProgressBar::Value() const { return bar_->value(); }
// Qt keeps the range in order: with 0 to 100, a minimum of 150 raises the maximum to 150 as well.
void ProgressBar::setMin(int v) { bar_->setMinimum(v); }
void ProgressBar::setMax(int v) { bar_->setMaximum(v); }

void ProgressBar::setValue(int v) {
    // A value outside the range is ignored, not clamped, so the bar stays where it was.
    if (v < bar_->minimum() || v > bar_->maximum()) return;
    bar_->setValue(v);
}

// ---- StatusBar

StatusPanel::StatusPanel(QLabel* label) : label_(label) {}

void StatusPanel::setText(const QString& text) {
    // The text is kept in the panel as well, so it is stored even when there is no label to show
    // it.
    text_ = text;
    if (label_) label_->setText(text);
}

void StatusPanel::setToolTipText(const QString& text) {
    toolTip_ = text;
    if (label_) label_->setToolTip(plainToolTip(text));
}

double StatusPanel::Width() const { return label_ ? pixelsToTwipsX(label_->width()) : 0.0; }

double StatusPanel::TextWidth(const QString& text) const {
    if (!label_) return 0.0;
    // The label may not have its final style and font before it is first shown; measuring earlier
    // could give another width.
    label_->ensurePolished();
    const QMargins m = label_->contentsMargins();
    // Adds the space around the text, plus one pixel to spare. With an advance of 50, contents
    // margins of 1 left and right, no margin and a frame width of 1: 50 + 1 + 1 + 0 + 2 + 1 = 55
    // pixels, then turned into twips.
    return pixelsToTwipsX(label_->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * label_->margin() +
                          2 * label_->frameWidth() + 1);
}

void StatusPanel::setWidth(double twips) {
    if (label_) label_->setFixedWidth(twipsToPixelsX(twips));
}

StatusBar::StatusBar(Form* on, int panelCount)
    : Control(new QStatusBar(on->widget()), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      bar_(static_cast<QStatusBar*>(widget())) {
    for (int i = 0; i < panelCount; ++i) {
        // The status bar owns the label through Qt's parent link; the panel only refers to it.
        auto* label = new QLabel(bar_);
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar_->addWidget(label);
        panels_.push_back(std::make_unique<StatusPanel>(label));
        // Panels start one inch wide, 1440 twips, which is 96 pixels at 15 twips per pixel.
        panels_.back()->setWidth(1440);
    }
    on->addBottomBar(bar_);
}

StatusPanel& StatusBar::Panels(int index) const {
    // Panels are numbered from 1, unlike list items: Panels(1) is panels_[0].
    if (index < 1 || index > Count())
        throw std::out_of_range("status bar panel " + std::to_string(index) + " does not exist");
    return *panels_[static_cast<std::size_t>(index - 1)];
}

// ---- Menu

Menu::Menu(Form* on, const QString& caption) : caption_(caption) {
    menu_ = new QMenu(caption, on->widget());
    // The action returned is the menu's own entry in the bar, through which caption, state and
    // visibility are set later.
    action_ = on->menuBar()->addMenu(menu_);
    // Click runs just before the menu opens, so its handler can still tick, enable or hide items.
    QObject::connect(menu_, &QMenu::aboutToShow, [this] { runEvent(Click); });
}

Menu::Menu(Menu* on, const QString& caption, const QString& shortcut) : caption_(caption), shortcut_(shortcut) {
    // Asking the parent for its submenu turns a plain item into one that opens a menu, if it was
    // not one already.
    QMenu* parent = on->submenu();
    // A separator carries no text: some styles would draw it beside the line.
    const bool separator = caption == QLatin1String("-");
    action_ = new QAction(separator ? QString() : caption, parent);
    if (separator) action_->setSeparator(true);
    if (!shortcut.isEmpty()) action_->setShortcut(QKeySequence(shortcut));
    parent->addAction(action_);
    QObject::connect(action_, &QAction::triggered, [this] {
        // Choosing an item does not tick or untick it; only Checked does.
        if (action_->isCheckable()) {
            QSignalBlocker block(action_);
            // Qt has already toggled a checkable action when triggered arrives, so the state last
            // set by code is put back before Click runs.
            action_->setChecked(checked_);
        }
        runEvent(Click);
    });
}

Menu::~Menu() {
    if (menu_) {
        // The handlers capture this object, so they are cut off before anything is deleted. A
        // top-level menu's action belongs to the menu and goes with it, which is why action_ is
        // tested only afterwards.
        menu_->disconnect();
        delete menu_.data();
    }
    if (action_) {
        action_->disconnect();
        delete action_.data();
    }
}

QMenu* Menu::submenu() {
    // The menu is created when the first item is placed under this one and reused from then on.
    // From that point opening it runs Click, as for a menu in the bar.
    if (!menu_) {
        menu_ = new QMenu(caption_, qobject_cast<QWidget*>(action_->parent()));
        action_->setMenu(menu_.data());
        QObject::connect(menu_, &QMenu::aboutToShow, [this] { runEvent(Click); });
    }
    return menu_;
}

void Menu::setCaption(const QString& caption) {
    caption_ = caption;
    action_->setText(caption);
}

void Menu::setChecked(bool on) {
    // checked_ is what the triggered handler restores, so it must be set here and not read back
    // from the action.
    checked_ = on;
    QSignalBlocker block(action_);
    // An item becomes checkable at the first call, even one that sets it to false; items never
    // ticked by code stay plain.
    action_->setCheckable(true);
    action_->setChecked(on);
}

void Menu::setEnabled(bool on) {
    enabled_ = on;
    action_->setEnabled(on);
}

void Menu::setVisible(bool on) {
    visible_ = on;
    action_->setVisible(on);
}

}  // namespace snv
