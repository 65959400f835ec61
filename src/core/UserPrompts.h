#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vernoa {

// The questions and messages the program puts to the user; answered by a fake in tests.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;
    // Yes/No with No as the default button; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    enum class Recovery
    {
        Abort,
        Retry,
        Ignore
    };
    // Abort / Retry / Ignore, for a device that is not ready.
    virtual Recovery askAbortRetryIgnore(const QString& title, const QString& text) = 0;
    // The colour dialog; nullopt when it was cancelled.
    virtual std::optional<QColor> pickColor(const QColor& initial) = 0;
    // A failure the user must learn about.
    virtual void showError(const QString& title, const QString& text) = 0;
};

} // namespace vernoa
