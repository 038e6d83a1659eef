/*
 * Reads the user's idle time from the X server, giving -1 when any step on the way fails.
 */
#include "platform/x11/IdleTime.h"

#include "platform/x11/X11Connection.h"

#include <xcb/screensaver.h>

namespace platform::x11 {

qint64 idleMs()
{
    xcb_connection_t *c = connection();
    if (!c) return -1;
    // xcb caches this reply and owns it, so it must not be freed here.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present) return -1;
    const Reply<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, rootWindow(c)), nullptr));
    return info ? qint64(info->ms_since_user_input) : -1;
}

} // namespace platform::x11
