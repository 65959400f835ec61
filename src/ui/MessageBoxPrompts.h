/*
 * Implements UserPrompts with message boxes. The parent widget is a plain pointer, not owned, and
 * can be set later with setParent once the window exists.
 */
#pragma once

#include "core/UserPrompts.h"

class QWidget;

namespace vernoa {

// Questions and messages as message boxes over the main window.
class MessageBoxPrompts : public UserPrompts
{
public:
    explicit MessageBoxPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    bool askYesNo(const QString& title, const QString& text) override;
    Recovery askAbortRetryIgnore(const QString& title, const QString& text) override;
    std::optional<QColor> pickColor(const QColor& initial) override;
    void showError(const QString& title, const QString& text) override;

private:
    // Null, or a hidden widget, makes the dialogs open without a parent.
    QWidget* m_parent;
};

} // namespace vernoa
