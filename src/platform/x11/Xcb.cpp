/*
 * Checks for RandR in two steps: the cached extension data says whether the server has it, then a
 * version query offering 1.5 gives the major and minor to compare.
 */
#include "Xcb.h"

#include <xcb/randr.h>

namespace vernoa {

bool hasRandr(xcb_connection_t* c, std::uint32_t minor)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return false;
    XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= minor));
}

} // namespace vernoa
