#include "platform/x11/X11Desktop.h"

#include "platform/ScreenLock.h"
#include "platform/SessionEnd.h"
#include "platform/SoundEffectPlayer.h"
#include "platform/portal/PortalHotKey.h"
#include "platform/wayland/SwayIpc.h"
#include "platform/x11/KeyGrab.h"
#include "platform/x11/Struts.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XEmbedTrayWatch.h"

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <xcb/screensaver.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace platform::x11 {
namespace {

template <typename T> using XcbReply = Reply<T>;

xcb_atom_t existingAtom(xcb_connection_t *c, const char *name)
{
    return atom(c, name, true);
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE) return {};
    return XcbReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), nullptr));
}

std::vector<uint32_t> cardinals(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name)
{
    const auto reply = property(c, w, name, XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32) return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

// The struts of the windows the window manager manages; none when it lists no windows.
std::optional<std::vector<Strut>> struts(xcb_connection_t *c, QSize root)
{
    const xcb_window_t rootId = rootWindow(c);
    const auto list = property(c, rootId, existingAtom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!list || list->format != 32) return std::nullopt;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const xcb_atom_t partialName = existingAtom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strutName = existingAtom(c, "_NET_WM_STRUT");
    std::vector<Strut> result;
    for (int i = 0; i < count; ++i) {
        if (const std::vector<uint32_t> v = cardinals(c, windows[i], partialName); v.size() >= 12) {
            const auto n = [&v](size_t k) { return static_cast<int>(v[k]); };
            result.push_back({n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10), n(11)});
        } else if (const std::vector<uint32_t> old = cardinals(c, windows[i], strutName); old.size() >= 4) {
            result.push_back(Strut::fullEdges(static_cast<int>(old[0]), static_cast<int>(old[1]),
                                              static_cast<int>(old[2]), static_cast<int>(old[3]), root));
        }
    }
    return result;
}

// The name the window manager gives its _NET_SUPPORTING_WM_CHECK window; empty without one.
QByteArray windowManagerName(xcb_connection_t *c)
{
    const auto check = property(c, rootWindow(c), existingAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4) return {};
    const xcb_window_t wm = *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get()));
    const auto name = property(c, wm, existingAtom(c, "_NET_WM_NAME"), existingAtom(c, "UTF8_STRING"));
    if (!name || name->format != 8) return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get()));
}

// Where a notification goes in the server's stack: right above the highest of the window manager's
// windows under the root, those that hold the windows it manages and its own check window (under which
// some managers, KWin's among them, keep every managed window). Above them, and under the unmanaged
// windows above them: a screen locker's, an open menu. None without a window manager.
xcb_window_t notificationSibling(xcb_connection_t *c)
{
    const xcb_window_t root = rootWindow(c);
    const auto tree = xcb_query_tree(c, root);
    const auto check = xcb_get_property(c, 0, root, existingAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    const auto list =
        xcb_get_property(c, 0, root, existingAtom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096);
    const Reply<xcb_query_tree_reply_t> children(xcb_query_tree_reply(c, tree, nullptr));
    const Reply<xcb_get_property_reply_t> checkReply(xcb_get_property_reply(c, check, nullptr));
    const Reply<xcb_get_property_reply_t> listReply(xcb_get_property_reply(c, list, nullptr));
    if (!children) return XCB_WINDOW_NONE;
    const xcb_window_t *stack = xcb_query_tree_children(children.get());
    const int count = xcb_query_tree_children_length(children.get());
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
        // The topmost managed window, up to the window under the root that holds it (its frame). The
        // last one found is kept: while it holds the same window, no more round trips.
        static std::pair<xcb_window_t, xcb_window_t> known{XCB_WINDOW_NONE, XCB_WINDOW_NONE};
        xcb_window_t window = clients[xcb_get_property_value_length(listReply.get()) / 4 - 1];
        if (window == known.first && indexOf(known.second) >= 0) return stack[std::max(highest, indexOf(known.second))];
        const xcb_window_t client = window;
        for (int depth = 0; depth < 8; ++depth) {
            const Reply<xcb_query_tree_reply_t> up(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!up) break;
            if (up->parent == root) {
                known = {client, window};
                highest = std::max(highest, indexOf(window));
                break;
            }
            window = up->parent;
        }
    }
    return highest >= 0 ? stack[highest] : xcb_window_t(XCB_WINDOW_NONE);
}

// An unmanaged window stays where it is in the stack when it is mapped, and the toolkit raises a tool
// window over everything as it shows it: a notification goes where notificationSibling says instead,
// before it is mapped.
class StackOnShow final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        xcb_connection_t *c = connection();
        if (event->type() != QEvent::Show || !widget || !widget->isWindow() || !c) return false;
        QWindow *handle = widget->windowHandle();
        if (!handle || !handle->handle()) return false;
        const auto id = static_cast<xcb_window_t>(handle->handle()->winId());
        const xcb_window_t frame = notificationSibling(c);
        const std::array<uint32_t, 2> stacking{frame, XCB_STACK_MODE_ABOVE};
        if (frame != XCB_WINDOW_NONE)
            xcb_configure_window(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stacking.data());
        else
            xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &stacking[1]);
        return false;
    }
};

// Hears the window manager announce a new work area.
class WorkAreaFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    WorkAreaFilter(QObject *context, std::function<void()> changed) : QObject(context), m_changed(std::move(changed))
    {
        if (xcb_connection_t *c = connection()) m_workArea = atom(c, "_NET_WORKAREA");
        qApp->installNativeEventFilter(this);
    }
    ~WorkAreaFilter() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_workArea == XCB_ATOM_NONE) return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->atom == m_workArea) {
            // Told after the toolkit has seen the event too, and once per burst of events.
            if (!m_pending) {
                m_pending = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_pending = false;
                        m_changed();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<void()> m_changed;
    xcb_atom_t m_workArea = XCB_ATOM_NONE;
    bool m_pending = false;
};

// The unmanaged windows the program places itself (pop-ups growing and shrinking), whose X window may
// show only the top rows of the widget. The program tells the toolkit each new place as it asks the
// server for it; the server's configure notices that only confirm a place asked for are dropped: the
// toolkit would take the window's size for the widget's (laying it out and painting it again) and would
// ask the server where its frame is, a round trip per window and step. A notice of anything else (or
// of a place on another screen) reaches the toolkit, told with the content's height and as exact: an
// unmanaged window's position is its own.
class PlacedWindows final : public QAbstractNativeEventFilter {
public:
    static PlacedWindows &instance()
    {
        static PlacedWindows *filter = [] {
            auto *f = new PlacedWindows;
            qApp->installNativeEventFilter(f);
            return f;
        }();
        return *filter;
    }

    void asked(QWidget *widget, xcb_window_t window, const QRect &geometry, int contentHeight)
    {
        auto it = m_windows.find(window);
        if (it == m_windows.end()) {
            it = m_windows.insert(window, {});
            QObject::connect(widget, &QObject::destroyed, qApp, [this, window] { m_windows.remove(window); });
        }
        it->widget = widget;
        it->contentHeight = contentHeight;
        // Places asked for and not confirmed yet; a handful at most while the program is busy.
        it->asked.append(geometry);
        if (it->asked.size() > 64) it->asked.removeFirst();
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_windows.isEmpty()) return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
        auto *notify = reinterpret_cast<xcb_configure_notify_event_t *>(event);
        const auto it = m_windows.find(notify->window);
        if (it == m_windows.end() || notify->event != notify->window) return false;
        const QRect told(notify->x, notify->y, notify->width, notify->height);
        if (const qsizetype i = it->asked.indexOf(told); i >= 0) {
            it->asked.remove(0, i + 1);
            const QWindow *handle = it->widget ? it->widget->windowHandle() : nullptr;
            const QScreen *screen = QGuiApplication::screenAt(told.center());
            if (handle && (!screen || screen == handle->screen())) return true;
        }
        notify->height = static_cast<uint16_t>(std::max<int>(notify->height, it->contentHeight));
        notify->response_type |= 0x80;
        return false;
    }

private:
    struct Window {
        QPointer<QWidget> widget;
        int contentHeight = 0;
        QList<QRect> asked;
    };
    QHash<xcb_window_t, Window> m_windows;
};

bool onSway(xcb_connection_t *c)
{
    static const bool sway = wayland::SwayIpc::available() && windowManagerName(c) == "wlroots wm";
    return sway;
}

// sway's usable areas, asked again once they are two seconds old: a bar that comes or changes is seen
// at the next placing of pop-ups after that.
QList<QRect> swayAreas()
{
    static QList<QRect> areas;
    static QElapsedTimer age;
    if (!age.isValid() || age.hasExpired(2000)) {
        areas = wayland::SwayIpc::usableAreas();
        age.start();
    }
    return areas;
}

} // namespace

std::unique_ptr<SoundPlayer> X11Desktop::createSoundPlayer()
{
    return std::make_unique<SoundEffectPlayer>();
}

bool X11Desktop::windowInFront(const QWidget *window) const
{
    return window && window->isVisible() && !window->isMinimized() && window->isActiveWindow();
}

GlobalHotKey *X11Desktop::createHotKey(QObject *parent)
{
    // On XWayland the grab sees only the keys that reach X windows: the desktop's shortcuts portal,
    // where it is offered, binds the key for the whole session.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return new portal::PortalHotKey(QDBusConnection::sessionBus(), new KeyGrab, parent);
    return new KeyGrab(parent);
}

SessionEnd *X11Desktop::createSessionEnd(QObject *parent)
{
    return new SessionEnd(parent);
}

void X11Desktop::setSkipTaskbar(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window) return;
    const auto wid = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted{atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Qt merges its own states (above, ...) into what the property already holds when it maps the
    // window, so the skip states written here survive the first show.
    std::vector<xcb_atom_t> atoms;
    if (const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, wid, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
        reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t a : wanted)
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

bool X11Desktop::placeWindows(const std::vector<WindowPlace> &places)
{
    xcb_connection_t *c = connection();
    if (!c) return false;
    std::vector<std::pair<QWidget *, QRect>> placed;
    for (const WindowPlace &p : places) {
        QWindow *window = p.window ? p.window->windowHandle() : nullptr;
        QPlatformWindow *native = window ? window->handle() : nullptr;
        // A scaled window's pixels are not the widget's: the toolkit converts them.
        if (!native || window->devicePixelRatio() != 1.0) {
            if (p.window) p.window->setGeometry(p.geometry);
            continue;
        }
        const auto id = static_cast<xcb_window_t>(native->winId());
        const uint16_t mask =
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        const std::array<uint32_t, 4> values{
            static_cast<uint32_t>(p.geometry.x()), static_cast<uint32_t>(p.geometry.y()),
            static_cast<uint32_t>(p.geometry.width()), static_cast<uint32_t>(p.geometry.height())};
        xcb_configure_window(c, id, mask, values.data());
        const bool unmanaged = p.window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
        QRect widgetGeometry = p.geometry;
        // Only an unmanaged window's place and size are the program's alone.
        if (unmanaged) {
            PlacedWindows::instance().asked(p.window, id, p.geometry, p.contentHeight);
            widgetGeometry.setHeight(std::max(p.geometry.height(), p.contentHeight));
        }
        placed.emplace_back(p.window, widgetGeometry);
    }
    xcb_flush(c);
    // The toolkit's own idea of the native window is set to what was asked for, so that the widget's
    // move and resize (its events, its repaint) go on as usual but write nothing more to the server.
    for (const auto &[widget, geometry] : placed) {
        widget->windowHandle()->handle()->QPlatformWindow::setGeometry(geometry);
        widget->setGeometry(geometry);
    }
    return true;
}

QRect X11Desktop::workArea() const
{
    return workArea(QGuiApplication::primaryScreen());
}

QRect X11Desktop::workArea(const QScreen *screen) const
{
    if (!screen) return {};
    xcb_connection_t *c = connection();
    const QPlatformScreen *native = screen->handle();
    if (!c || !native) return screen->availableGeometry();
    const xcb_screen_t *rootScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QSize root(rootScreen->width_in_pixels, rootScreen->height_in_pixels);
    const std::optional<std::vector<Strut>> reserved = struts(c, root);
    const bool sway = onSway(c);
    // Without a window manager's list the toolkit's answer is all there is (sway's aside).
    if (!reserved && !sway) return screen->availableGeometry();
    const QRect monitor = native->geometry();
    QRect area = workAreaFromStruts(monitor, root, reserved.value_or(std::vector<Strut>{}));
    // sway's bars are Wayland surfaces: XWayland has no _NET_WORKAREA nor struts of them.
    if (sway)
        for (const QRect &usable : swayAreas())
            if (usable.contains(monitor.center()) || monitor.contains(usable.center())) area &= usable;
    // With one monitor the toolkit has the window manager's own work area: what both leave free.
    if (QGuiApplication::screens().size() == 1) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect available = screen->availableGeometry();
        const QRect availableNative(monitor.topLeft() + (available.topLeft() - screen->geometry().topLeft()) * ratio,
                                    available.size() * ratio);
        if (const QRect both = area & availableNative; !both.isEmpty()) area = both;
    }
    // Root pixels to the toolkit's coordinates, which are scaled per screen from its top left corner.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint offset = area.topLeft() - monitor.topLeft();
    const QPoint topLeft =
        screen->geometry().topLeft() + QPoint(qRound(offset.x() / ratio), qRound(offset.y() / ratio));
    const QPoint end = screen->geometry().topLeft() + QPoint(qRound((offset.x() + area.width()) / ratio),
                                                             qRound((offset.y() + area.height()) / ratio));
    return QRect(topLeft, end - QPoint(1, 1));
}

void X11Desktop::watchScreens(QObject *context, const std::function<void()> &changed)
{
    Desktop::watchScreens(context, changed);
    new WorkAreaFilter(context, changed);
}

void X11Desktop::prepareNotificationWindow(QWidget *window)
{
    if (!window) return;
    // Pop-ups are unmanaged, as notification daemons' are: the server maps, moves and sizes them at
    // once, where a window manager would reparent each one and answer each step of its animation with
    // round trips of its own. They never take the focus, stay out of the task bar, and keep the exact
    // place the program gives them (the X window manager of wlroots' compositors, sway's among them,
    // would centre a managed one and focus it). Qt still writes their type and states, for the tools
    // that read them.
    if (connection()) {
        window->setWindowFlag(Qt::X11BypassWindowManagerHint);
        static auto *stackOnShow = new StackOnShow(qApp);
        window->installEventFilter(stackOnShow);
    }
    window->winId();
    if (QWindow *handle = window->windowHandle()) {
        // The toolkit's own window types (QXcbWindow::WindowType); 0x800 is Notification. It writes
        // them with the type its flags give (utility for a tool window) after the chosen one.
        constexpr int Notification = 0x000800;
        handle->setProperty("_q_xcb_wm_window_type", Notification);
        if (QPlatformWindow *native = handle->handle()) native->setWindowFlags(handle->flags());
    }
    setSkipTaskbar(window);
}

void X11Desktop::bringForward(QWidget *window)
{
    Desktop::bringForward(window);
    if (!window || !wayland::SwayIpc::available()) return;
    if (xcb_connection_t *c = connection(); !c || windowManagerName(c) != "wlroots wm") return;
    // sway's default for an X window's activation request (focus_on_window_activation urgent) leaves it
    // where it is; the user asked for the window, so the program asks sway itself, as a key binding would.
    wayland::SwayIpc::runCommand("[id=" + QByteArray::number(quint64(window->winId())) + "] focus");
}

TrayHostWatch *X11Desktop::createTrayHostWatch(QObject *parent)
{
    return new XEmbedTrayWatch(QDBusConnection::sessionBus(), parent);
}

qint64 X11Desktop::idleMs() const
{
    xcb_connection_t *c = connection();
    if (!c) return -1;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present) return -1;
    const Reply<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, rootWindow(c)), nullptr));
    return info ? qint64(info->ms_since_user_input) : -1;
}

ScreenLock *X11Desktop::createScreenLock(QObject *parent)
{
    return new ScreenLock(ScreenLock::Source::Buses, parent);
}

void X11Desktop::setDemandsAttention(QWidget *window, bool on)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->windowHandle() || !window->windowHandle()->handle()) return;
    const auto wid = static_cast<xcb_window_t>(window->winId());

    // The ICCCM urgency hint (flag 256 of WM_HINTS), kept with the hints the toolkit wrote.
    constexpr uint32_t UrgencyHint = 1u << 8;
    std::array<uint32_t, 9> hints{};
    if (const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, wid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
        reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        const int n = std::min(int(hints.size()), xcb_get_property_value_length(reply.get()) / 4);
        std::copy(data, data + n, hints.begin());
    }
    hints[0] = on ? (hints[0] | UrgencyHint) : (hints[0] & ~UrgencyHint);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, uint32_t(hints.size()),
                        hints.data());

    // _NET_WM_STATE_DEMANDS_ATTENTION: a mapped window asks the window manager, which owns the property
    // then; a window in the tray (unmapped) carries it into its next mapping.
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t attention = atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
    if (window->isVisible()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = wid;
        event.type = state;
        event.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
        event.data.data32[1] = attention;
        event.data.data32[3] = 1; // a normal application
        xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    } else {
        std::vector<xcb_atom_t> atoms;
        if (const Reply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(c, xcb_get_property(c, 0, wid, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
            reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        std::erase(atoms, attention);
        if (on) atoms.push_back(attention);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(c);
}

} // namespace platform::x11
