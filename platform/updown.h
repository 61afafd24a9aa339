#pragma once
// Two value controls of the library editor, following controls.h:
//
// UpDown: a pair of arrow buttons that steps a whole number between Min and
// Max by Increment. With a buddy text box it takes its value from the box's
// text before each step and writes the new value into the box, so the box
// (often bound to a field) holds what the operator stepped to.
//     UpDown UpMixIn{&tab0};
//     UpMixIn.setBuddy(&txtFields(7));
//     UpMixIn.setRange(0, 60);
//
// Slider: a horizontal track of whole numbers Min..Max (0..10 at first).
//
// Change runs when the value changes, stepped by the operator or set by code,
// and only on a real change.

#include <QString>
#include <functional>

#include "platform/controls.h"

class QSlider;
class QToolButton;

namespace snv {

class UpDown : public Control {
public:
    explicit UpDown(Container* on);
    int Value() const { return value_; }
    // A value outside Min..Max is brought to the nearer end.
    void setValue(int v);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void setRange(int min, int max);
    int Increment() const { return increment_; }
    void setIncrement(int step) { increment_ = step > 0 ? step : 1; }
    TextBox* Buddy() const { return buddy_; }
    void setBuddy(TextBox* box) { buddy_ = box; }
    // One step up or down, as a click on an arrow does.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    std::function<void()> Change;

private:
    void step(int direction);
    QToolButton* up_;
    QToolButton* down_;
    TextBox* buddy_ = nullptr;
    int value_ = 0, min_ = 0, max_ = 10, increment_ = 1;
};

class Slider : public Control {
public:
    explicit Slider(Container* on);
    int Value() const;
    // A value outside Min..Max is brought to the nearer end.
    void setValue(int v);
    int Min() const;
    int Max() const;
    void setRange(int min, int max);

    std::function<void()> Change;

private:
    QSlider* slider_;
};

}  // namespace snv
