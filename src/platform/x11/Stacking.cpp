/*
 * Restacks a window at its Show event so that it sits directly above the highest window the window
 * manager has under the root. follow() hooks one shared event filter into the window; on Show,
 * eventFilter() asks sibling() which window to sit on and sends one configure request naming it.
 * sibling() compares positions in the root's list of children, and the frame it finds is kept in
 * m_topFrame for later shows of any followed window.
 */
#include "platform/x11/Stacking.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <array>

namespace platform::x11 {

void NotificationStacking::follow(QWidget *window)
{
    // Created at the first call, so qApp must exist by then; as its child the filter lives as long
    // as the application.
    static auto *stacking = new NotificationStacking(qApp);
    window->installEventFilter(stacking);
}

quint32 NotificationStacking::sibling()
{
    xcb_connection_t *c = connection();
    const xcb_window_t root = rootWindow(c);
    const auto tree = xcb_query_tree(c, root);
    const auto check = xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTING_WM_CHECK", true), XCB_ATOM_WINDOW, 0, 1);
    // The three replies are read after all three requests are out, so their waits overlap; atom()
    // still waits for its own answer in between.
    const auto list =
        xcb_get_property(c, 0, root, atom(c, "_NET_CLIENT_LIST_STACKING", true), XCB_ATOM_WINDOW, 0, 4096);
    const Reply<xcb_query_tree_reply_t> children(xcb_query_tree_reply(c, tree, nullptr));
    const Reply<xcb_get_property_reply_t> checkReply(xcb_get_property_reply(c, check, nullptr));
    const Reply<xcb_get_property_reply_t> listReply(xcb_get_property_reply(c, list, nullptr));
    if (!children) return XCB_WINDOW_NONE;
    const xcb_window_t *stack = xcb_query_tree_children(children.get());
    const int count = xcb_query_tree_children_length(children.get());
    // The root's children come bottom to top, so a larger index is higher in the stack; -1 also
    // loses every std::max below.
    const auto indexOf = [&](xcb_window_t w) {
        for (int i = 0; i < count; ++i)
            if (stack[i] == w) return i;
        return -1;
    };
    int highest = -1;
    if (checkReply && checkReply->format == 32 && xcb_get_property_value_length(checkReply.get()) >= 4)
        highest = indexOf(*static_cast<const xcb_window_t *>(xcb_get_property_value(checkReply.get())));
    if (listReply && listReply->format == 32 && xcb_get_property_value_length(listReply.get()) >= 4) {
        const auto *clients = static_cast<const xcb_window_t *>(xcb_get_property_value(listReply.get()));
        // The topmost managed window, up to the window under the root that holds it.
        xcb_window_t window = clients[xcb_get_property_value_length(listReply.get()) / 4 - 1];
        // The cached frame counts only while it is still a child of the root.
        if (window == m_topFrame.first && indexOf(m_topFrame.second) >= 0)
            return stack[std::max(highest, indexOf(m_topFrame.second))];
        const xcb_window_t client = window;
        // Climbs from the client to the ancestor right under the root, at most 8 levels; a window
        // gone meanwhile gives no reply and ends the climb.
        for (int depth = 0; depth < 8; ++depth) {
            const Reply<xcb_query_tree_reply_t> up(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!up) break;
            if (up->parent == root) {
                m_topFrame = {client, window};
                highest = std::max(highest, indexOf(window));
                break;
            }
            window = up->parent;
        }
    }
    return highest >= 0 ? stack[highest] : xcb_window_t(XCB_WINDOW_NONE);
}

bool NotificationStacking::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    xcb_connection_t *c = connection();
    if (event->type() != QEvent::Show || !widget || !widget->isWindow() || !c) return false;
    QWindow *handle = widget->windowHandle();
    if (!handle || !handle->handle()) return false;
    const auto id = static_cast<xcb_window_t>(handle->handle()->winId());
    const xcb_window_t frame = sibling();
    // The values must follow the order of the mask bits, sibling before mode; without a sibling
    // only the mode is passed, which raises the window to the top.
    const std::array<uint32_t, 2> stacking{frame, XCB_STACK_MODE_ABOVE};
    if (frame != XCB_WINDOW_NONE)
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stacking.data());
    else
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &stacking[1]);
    return false;
}

} // namespace platform::x11
