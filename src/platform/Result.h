#pragma once

#include <QString>

namespace vernoa {

// What a step that can fail gives back: the code the program acts on and, where the system
// explained a failure, the system's own words kept as they came (an errno text, a D-Bus error,
// a Windows message, the name of a shortcut's holder). Platform code stops there; the sentence
// the user reads is made from the code and those words by the texts module (src/texts).
//
// `Code` is an enumeration whose first enumerator (value 0) means success.
template <class Code> struct [[nodiscard]] Result
{
    Code code{};
    // The system's own words about a failure, untranslated; may be empty.
    QString systemText;

    bool ok() const { return code == Code{}; }
};

} // namespace vernoa
