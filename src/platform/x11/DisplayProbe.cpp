/*
 * Asks an X server two things over short-lived xcb connections, each opened and closed within the
 * call: whether it lets this process in, and whether it offers an extension for direct rendering.
 */
#include "platform/x11/DisplayProbe.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::x11 {

bool displayOpens(const QByteArray &display, QString *why)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const int error = xcb_connection_has_error(c);
    // A failed xcb_connect() also returns an object to release; its error is read first, while the
    // object still exists.
    xcb_disconnect(c);
    if (why && error != 0)
        *why = error == XCB_CONN_CLOSED_PARSE_ERR ? QStringLiteral("not a display name")
                                                  : QStringLiteral("the X server refused the connection or is not "
                                                                   "there (xcb error %1)")
                                                        .arg(error);
    return error == 0;
}

std::optional<bool> directRendering()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return std::nullopt;
    }
    // The three extensions are asked for together.
    constexpr std::array<const char *, 3> names{"DRI3", "DRI2", "NV-GLX"};
    std::array<xcb_query_extension_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_query_extension(c, uint16_t(std::strlen(names[i])), names[i]);
    bool any = false;
    bool answered = false;
    // The loop goes on after a hit, since each reply is allocated by xcb and has to be freed here.
    for (const xcb_query_extension_cookie_t cookie : cookies) {
        if (xcb_query_extension_reply_t *reply = xcb_query_extension_reply(c, cookie, nullptr)) {
            answered = true;
            any = any || reply->present;
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    // No reply at all means unknown rather than false; a single reply is enough for an answer.
    return answered ? std::optional<bool>(any) : std::nullopt;
}

} // namespace platform::x11
