#include "platform/x11/Placement.h"

#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <array>

namespace platform::x11 {
namespace {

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

} // namespace

bool placeWindows(const std::vector<WindowPlace> &places)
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

} // namespace platform::x11
