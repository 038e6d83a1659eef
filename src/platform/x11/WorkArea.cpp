/*
 * Works out the part of a screen free for windows and reports when it may have changed. workArea()
 * gathers the struts of the listed windows, cuts the monitor with them in root pixels, narrows the
 * result by the compositor's areas and, with one monitor, by the toolkit's own, and converts it to
 * the toolkit's coordinates last. watchWorkArea() runs beside it: its filter only signals a
 * change, and the callback has to ask for the area again.
 */
#include "platform/x11/WorkArea.h"

#include "platform/x11/Struts.h"
#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformscreen.h>

#include <vector>

namespace platform::x11 {
namespace {

// The struts of the windows the window manager manages; none when it lists no windows.
std::optional<std::vector<Strut>> struts(xcb_connection_t *c, QSize root)
{
    const auto list = property(c, rootWindow(c), atom(c, "_NET_CLIENT_LIST", true), XCB_ATOM_WINDOW);
    // No list at all is nullopt, which lets workArea() fall back to the toolkit; a list without
    // struts gives an empty vector, meaning nothing is reserved.
    if (!list || list->format != 32) return std::nullopt;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const xcb_atom_t partialName = atom(c, "_NET_WM_STRUT_PARTIAL", true);
    const xcb_atom_t strutName = atom(c, "_NET_WM_STRUT", true);
    std::vector<Strut> result;
    for (int i = 0; i < count; ++i) {
        // The partial strut wins where a window sets both, since it also tells the range along
        // each edge; the older one is read only when the twelve values are not there.
        if (const std::vector<uint32_t> v = values32(c, windows[i], partialName, XCB_ATOM_CARDINAL); v.size() >= 12) {
            const auto n = [&v](size_t k) { return static_cast<int>(v[k]); };
            result.push_back({n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10), n(11)});
        } else if (const std::vector<uint32_t> old = values32(c, windows[i], strutName, XCB_ATOM_CARDINAL);
                   old.size() >= 4) {
            result.push_back(Strut::fullEdges(static_cast<int>(old[0]), static_cast<int>(old[1]),
                                              static_cast<int>(old[2]), static_cast<int>(old[3]), root));
        }
    }
    return result;
}

// Hears the window manager announce a new work area.
class WorkAreaFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    WorkAreaFilter(QObject *context, std::function<void()> changed) : QObject(context), m_changed(std::move(changed))
    {
        // The atom is created if it does not exist yet, so a window manager that starts later is
        // heard too. Without a connection it stays none and the filter ignores every event.
        if (xcb_connection_t *c = connection()) m_workArea = atom(c, "_NET_WORKAREA");
        qApp->installNativeEventFilter(this);
    }
    ~WorkAreaFilter() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_workArea == XCB_ATOM_NONE) return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks an event sent by another client, so it is masked off.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->atom == m_workArea && !m_pending) {
            m_pending = true;
            // Queued, so the callback runs after the toolkit has handled this event; with this as
            // context, the call is dropped if the filter is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the callback, so a change announced while it runs queues
                    // another call.
                    m_pending = false;
                    m_changed();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_changed;
    xcb_atom_t m_workArea = XCB_ATOM_NONE;
    bool m_pending = false;
};

} // namespace

QRect workArea(const QScreen *screen, const std::optional<QList<QRect>> &usableAreas)
{
    if (!screen) return {};
    xcb_connection_t *c = connection();
    const QPlatformScreen *native = screen->handle();
    if (!c || !native) return screen->availableGeometry();
    const xcb_screen_t *rootScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QSize root(rootScreen->width_in_pixels, rootScreen->height_in_pixels);
    const std::optional<std::vector<Strut>> reserved = struts(c, root);
    // Without a window manager's list the toolkit's answer is all there is (a compositor's areas aside).
    if (!reserved && !usableAreas) return screen->availableGeometry();
    const QRect monitor = native->geometry();
    QRect area = workAreaFromStruts(monitor, root, reserved.value_or(std::vector<Strut>{}));
    // An area belongs to this monitor if either one holds the other's center; one that merely
    // touches its edge does not narrow it.
    if (usableAreas)
        for (const QRect &usable : *usableAreas)
            if (usable.contains(monitor.center()) || monitor.contains(usable.center())) area &= usable;
    // With one monitor the toolkit has the window manager's own work area: what both leave free.
    if (QGuiApplication::screens().size() == 1) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect available = screen->availableGeometry();
        // The toolkit's area is brought into root pixels to be compared: at ratio 2, a top left 20
        // below the screen's own becomes 40 below the monitor's.
        const QRect availableNative(monitor.topLeft() + (available.topLeft() - screen->geometry().topLeft()) * ratio,
                                    available.size() * ratio);
        // If the two have nothing in common, the result from the struts stands.
        if (const QRect both = area & availableNative; !both.isEmpty()) area = both;
    }
    // Root pixels to the toolkit's coordinates, which are scaled per screen from its top left corner.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint offset = area.topLeft() - monitor.topLeft();
    const QPoint topLeft =
        screen->geometry().topLeft() + QPoint(qRound(offset.x() / ratio), qRound(offset.y() / ratio));
    // Both corners are rounded rather than the size, so the far edge does not drift. At ratio 1.5
    // on a 1620 pixel high monitor, a top strut of 45 gives 45 / 1.5 = 30 for the top and 1620 /
    // 1.5 = 1080 for the end, hence rows 30 to 1079.
    const QPoint end = screen->geometry().topLeft() + QPoint(qRound((offset.x() + area.width()) / ratio),
                                                             qRound((offset.y() + area.height()) / ratio));
    return QRect(topLeft, end - QPoint(1, 1));
}

void watchWorkArea(QObject *context, std::function<void()> changed)
{
    // Owned by context as its child, and taken out of the application's filters by its destructor.
    new WorkAreaFilter(context, std::move(changed));
}

} // namespace platform::x11
