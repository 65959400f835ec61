#include "MessageBoxPrompts.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace vernoa {

bool MessageBoxPrompts::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent && m_parent->isVisible() ? m_parent : nullptr);
    // Japanese captions, as the rest of the program speaks.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompts::showError(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok,
                    m_parent && m_parent->isVisible() ? m_parent : nullptr);
    box.exec();
}

} // namespace vernoa
