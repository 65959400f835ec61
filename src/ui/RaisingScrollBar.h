#pragma once

#include <QScrollBar>

namespace vernoa {

// A vertical scroll bar whose top end is its maximum: the upper arrow and a click in the trough
// above the thumb raise the value, the lower ones lower it, and the thumb sits high for a high
// value. QScrollBar's inverted appearance alone moves the thumb but leaves the upper arrow
// lowering the value, so the line and page steps are turned round here as well.
class RaisingScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit RaisingScrollBar(QWidget* parent = nullptr);

private:
    void turnRound(int action);
};

} // namespace vernoa
