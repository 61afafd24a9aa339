#pragma once
// The up-down control (a pair of arrow buttons) following the pattern of
// controls.h. Value moves by Increment between Min and Max; a buddy text box,
// when given, shows the value and is where a step starts from (its text read
// as a number), so a number typed into the box is stepped from. Change runs
// on every real change of Value, by the arrows or by code.

#include <QString>
#include <functional>

// controls.h needs these complete for its QPointer members.
#include <QAction>
#include <QWidget>

#include "platform/controls.h"

class QToolButton;

namespace snv {

class UpDown : public Control {
public:
    explicit UpDown(Container* on);
    int Min() const { return min_; }
    void setMin(int v) { min_ = v; }
    int Max() const { return max_; }
    void setMax(int v) { max_ = v; }
    int Increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    int Value() const { return value_; }
    // Clamped to Min..Max.
    void setValue(int v);
    void setBuddy(TextBox* buddy) { buddy_ = buddy; }

    // One step up (+1) or down (-1), as a click on an arrow.
    void step(int direction);

    std::function<void()> Change;

private:
    QToolButton* up_;
    QToolButton* down_;
    TextBox* buddy_ = nullptr;
    int min_ = 0, max_ = 10, increment_ = 1, value_ = 0;
};

}  // namespace snv
