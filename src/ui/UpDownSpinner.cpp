/*
 * Stacks two auto-repeating arrow buttons that step an integer held in the widget and clamped to
 * its range. setRange re-clamps the current value, and resizeEvent splits the widget's height
 * between the buttons.
 */
#include "ui/UpDownSpinner.h"

#include <QToolButton>

#include <algorithm>

namespace vernoa {

namespace {

QToolButton* makeArrow(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Without focus, a click on an arrow leaves keyboard focus in the neighbouring field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

UpDownSpinner::UpDownSpinner(QWidget* parent)
    : QWidget(parent), m_up(makeArrow(Qt::UpArrow, this)), m_down(makeArrow(Qt::DownArrow, this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, &UpDownSpinner::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDownSpinner::stepDown);
}

void UpDownSpinner::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it: setRange(5, 2) gives 5..5, so clamp never gets
    // an inverted range.
    m_maximum = std::max(minimum, maximum);
    setValue(m_value);
}

void UpDownSpinner::setValue(int value)
{
    const int clamped = std::clamp(value, m_minimum, m_maximum);
    if (clamped == m_value)
        return;
    m_value = clamped;
    emit valueChanged(m_value);
}

void UpDownSpinner::stepUp()
{
    if (m_value < m_maximum)
        setValue(m_value + 1);
}

void UpDownSpinner::stepDown()
{
    if (m_value > m_minimum)
        setValue(m_value - 1);
}

void UpDownSpinner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An odd height gives the lower arrow the extra pixel: a height of 21 gives 10 up and 11 down.
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}

} // namespace vernoa
