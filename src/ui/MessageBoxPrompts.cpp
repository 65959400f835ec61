/*
 * Shows each UserPrompts question as a modal Qt dialog with Japanese button captions. The dialog
 * is parented to the stored widget only while that widget is visible, so a hidden or unbuilt
 * window does not anchor it. Each method blocks in exec until the user answers.
 */
#include "MessageBoxPrompts.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QMessageBox>

namespace vernoa {

bool MessageBoxPrompts::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent && m_parent->isVisible() ? m_parent : nullptr);
    // Japanese captions, as the rest of the program speaks.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    // No is both the default and the Escape button, so Enter or Escape answers no and the method
    // returns false.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

UserPrompts::Recovery MessageBoxPrompts::askAbortRetryIgnore(const QString& title,
                                                             const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text,
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                    m_parent && m_parent->isVisible() ? m_parent : nullptr);
    box.button(QMessageBox::Abort)->setText(QStringLiteral("中止(&A)"));
    box.button(QMessageBox::Retry)->setText(QStringLiteral("再試行(&R)"));
    box.button(QMessageBox::Ignore)->setText(QStringLiteral("無視(&I)"));
    box.setDefaultButton(QMessageBox::Abort);
    switch (box.exec()) {
    case QMessageBox::Retry:
        return Recovery::Retry;
    case QMessageBox::Ignore:
        return Recovery::Ignore;
    // Any other result counts as Abort, including a box closed without a button.
    default:
        return Recovery::Abort;
    }
}

std::optional<QColor> MessageBoxPrompts::pickColor(const QColor& initial)
{
    const QColor color =
        QColorDialog::getColor(initial, m_parent && m_parent->isVisible() ? m_parent : nullptr,
                               QStringLiteral("色の設定"));
    // getColor returns an invalid colour when the dialog is cancelled, so a cancel gives nullopt
    // rather than a colour.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

void MessageBoxPrompts::showError(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok,
                    m_parent && m_parent->isVisible() ? m_parent : nullptr);
    // The result is not read, since Ok is the only button.
    box.exec();
}

} // namespace vernoa
