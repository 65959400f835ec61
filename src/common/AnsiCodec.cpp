/*
 * Checks that bytes are UTF-8 by stepping over whole sequences until one fails; empty input is
 * valid.
 */
#include "AnsiCodec.h"

#include "UnicodeText.h"

namespace vernoa {

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace vernoa
