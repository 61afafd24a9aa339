#pragma once
// The visible part of a data control on a window: buttons to the first,
// previous, next and last row around the data control's caption. A data
// control made on a window (DataControl Data1{this}) carries one; placing,
// showing and hiding go through the data control.

#include "platform/controls.h"

class QLabel;
class QToolButton;

namespace snv {

class DataControl;

class DataNavigator : public Control {
public:
    DataNavigator(Container* on, DataControl& data);
    void showCaption(const QString& caption);
    // Whether a caption shows whole between the buttons at the control's
    // present width.
    bool captionFits(const QString& caption) const;

    // The operator's buttons: first, previous, next, last. Moving past either
    // end stays on the first or last row.
    void first();
    void previous();
    void next();
    void last();

private:
    DataControl& data_;
    QLabel* caption_;
};

}  // namespace snv
