#pragma once

#include <QWidget>

class QToolButton;

namespace vernoa {

// A pair of arrow buttons stacked on each other, holding a number in a range: the upper arrow
// adds one, the lower subtracts one, held down they repeat; at an end of the range the number
// stays. It shows no number itself; a field beside it does.
class UpDownSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownSpinner(QWidget* parent = nullptr);

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Both clamp the number into the range; valueChanged is emitted only when it changes.
    void setRange(int minimum, int maximum);
    void setValue(int value);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

public slots:
    void stepUp();
    void stepDown();

signals:
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
};

} // namespace vernoa
