#include "platform/x11/DisplayProbe.h"

#include <xcb/xcb.h>

namespace platform::x11 {

bool displayOpens(const QByteArray &display, QString *why)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (why && error != 0)
        *why = error == XCB_CONN_CLOSED_PARSE_ERR ? QStringLiteral("not a display name")
                                                  : QStringLiteral("the X server refused the connection or is not "
                                                                   "there (xcb error %1)")
                                                        .arg(error);
    return error == 0;
}

} // namespace platform::x11
