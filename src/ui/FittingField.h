#pragma once

#include <QFont>
#include <QLineEdit>

namespace vernoa {

// A one-line field that shows all of its text: a text too wide for the field at its font (the
// threshold "100", a key name such as "テンキーEnter") is shown in a smaller size of that font
// rather than scrolled, which would cut off its first or last letters. The size comes back
// with a shorter text. The field's box stays as the design gives it.
class FittingField : public QLineEdit
{
    Q_OBJECT
public:
    explicit FittingField(const QString& text, QWidget* parent = nullptr);

    // The font the field was given; font() is a smaller size of it while a text needs that.
    QFont designedFont() const { return m_designFont; }

    // The width a text may take: the style's contents rectangle less the field's side margins
    // and the cursor's pixel, beyond which the field scrolls its text.
    int textRoom() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    QFont m_designFont; // the font the window gave the field
    bool m_fitting = false;
};

} // namespace vernoa
