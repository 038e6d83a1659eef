// Shared by the end-to-end tests: the demo server, a private copy of the program started like a
// user starts it, the windows it shows on the X server, and a private sound sink.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace e2e {

inline QString sourceDir()
{
    return QStringLiteral(VELMORA_SOURCE_DIR);
}
inline QString binDir()
{
    return QStringLiteral(VELMORA_BIN_DIR);
}
inline const QString MainCaption = QStringLiteral("Velmora Alarm s1.02.06");

inline QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(15000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bundled demo help-desk, on a free port of 127.0.0.1 (or on the port given).
class DemoServer {
public:
    explicit DemoServer(int port = 0)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(
            {sourceDir() + QStringLiteral("/demo/server.py"), QStringLiteral("--port"), QString::number(port)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(10000)) {
            QElapsedTimer t;
            t.start();
            while (!m_process.canReadLine() && t.elapsed() < 10000)
                m_process.waitForReadyRead(200);
            m_base = QUrl(QString::fromUtf8(m_process.readLine()).trimmed());
        }
    }
    ~DemoServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool ok() const { return m_base.isValid() && !m_base.isEmpty(); }
    QUrl url(const QString &path) const { return m_base.resolved(QUrl(path)); }

    // POSTs body to path; returns the HTTP status (0 when the request failed).
    int post(const QString &path, const QByteArray &body)
    {
        QNetworkRequest request(url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
        std::unique_ptr<QNetworkReply> reply(m_net.post(request, body));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished()) done.wait(10000);
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QByteArray get(const QString &path)
    {
        std::unique_ptr<QNetworkReply> reply(m_net.get(QNetworkRequest(url(path))));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished()) done.wait(10000);
        return reply->readAll();
    }
    // Makes every connected page log text to its console.
    int console(const QString &text) { return post(QStringLiteral("/api/console"), text.toUtf8()); }
    // Makes every connected page log text count times, each "{n}" in it numbered from 1, spread over overMs.
    int flood(const QString &text, int count, int overMs = 0)
    {
        return post(QStringLiteral("/api/flood?count=%1&over=%2").arg(count).arg(overMs), text.toUtf8());
    }
    int clients()
    {
        const QByteArray json = get(QStringLiteral("/api/clients"));
        const qsizetype colon = json.indexOf(':');
        return colon < 0 ? -1 : json.mid(colon + 1).replace('}', "").trimmed().toInt();
    }

private:
    QProcess m_process;
    QUrl m_base;
    QNetworkAccessManager m_net;
};

// A top-level window of the X server: one the window manager lists, or an unmanaged one shown straight
// on the root (the program's pop-ups, an open menu).
struct XWindow {
    quint32 id = 0;
    quint32 pid = 0;
    QString name;
    QRect geometry; // on the root window
};

class X11 {
public:
    // display: another X server than $DISPLAY's, e.g. ":93".
    explicit X11(const QByteArray &display = {})
        : m_c(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
    {
    }
    ~X11() { xcb_disconnect(m_c); }
    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }

    QList<XWindow> clients()
    {
        QList<xcb_window_t> ids;
        const xcb_window_t root = rootWindow();
        const QByteArray list = property(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        const auto *listed = reinterpret_cast<const xcb_window_t *>(list.constData());
        ids.append(QList<xcb_window_t>(listed, listed + list.size() / 4));
        // Unmanaged windows that tell whose they are: those of the window manager itself do not.
        for (const quint32 w : serverStackingOrder())
            if (isUnmanagedShown(w) && !property(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL).isEmpty()) ids.append(w);
        QList<XWindow> result;
        for (const xcb_window_t id : std::as_const(ids)) {
            XWindow w;
            w.id = id;
            const QByteArray pid = property(w.id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            if (pid.size() >= 4) w.pid = *reinterpret_cast<const quint32 *>(pid.constData());
            w.name = QString::fromUtf8(property(w.id, atom("_NET_WM_NAME"), atom("UTF8_STRING")));
            w.geometry = geometryOf(w.id);
            result.append(w);
        }
        return result;
    }
    // The windows straight under the root from the bottom of the stack to its top, as the server stacks
    // them: the window manager's frames and unmanaged windows alike.
    QList<quint32> serverStackingOrder()
    {
        QList<quint32> result;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, rootWindow()), nullptr);
        if (!tree) return result;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        result.append(QList<quint32>(children, children + xcb_query_tree_children_length(tree)));
        free(tree);
        return result;
    }
    // The window's ancestor straight under the root: a managed window's frame, an unmanaged window itself.
    quint32 topLevelOf(quint32 window)
    {
        const xcb_window_t root = rootWindow();
        while (true) {
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
            if (!tree) return window;
            const xcb_window_t parent = tree->parent;
            free(tree);
            if (parent == root || parent == XCB_WINDOW_NONE) return window;
            window = parent;
        }
    }
    // An unmanaged (override-redirect) window that is shown.
    bool isUnmanagedShown(quint32 window)
    {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool shown = a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return shown;
    }
    QList<XWindow> windowsOf(qint64 pid, const QString &name = {})
    {
        QList<XWindow> result;
        for (const XWindow &w : clients())
            if (w.pid == quint32(pid) && (name.isEmpty() || w.name == name)) result.append(w);
        return result;
    }
    // Waits until the process has exactly one window of that name. The list is read once per look, so a
    // window manager that rewrites its client list meanwhile cannot make one look pass and the next fail.
    bool waitForOneWindow(qint64 pid, const QString &name, int timeoutMs)
    {
        int count = -1;
        const bool seen = QTest::qWaitFor(
            [&] {
                count = int(windowsOf(pid, name).size());
                return count == 1;
            },
            timeoutMs);
        if (!seen) qWarning("%d windows named \"%s\" after %d ms", count, qPrintable(name), timeoutMs);
        return seen;
    }
    // Whether another client holds the keyboard (as an open menu does): a grab of the test's own fails
    // then. One that succeeds is given up at once.
    bool keyboardGrabbed()
    {
        xcb_grab_keyboard_reply_t *r = xcb_grab_keyboard_reply(
            m_c, xcb_grab_keyboard(m_c, 0, rootWindow(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool taken = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        free(r);
        xcb_flush(m_c);
        return taken;
    }
    // Whether a modifier key (Shift, Ctrl, Alt, Super) is held down.
    bool modifierDown()
    {
        xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, rootWindow()), nullptr);
        const bool down =
            r && (r->mask & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4)) != 0;
        free(r);
        return down;
    }
    quint32 activeWindow()
    {
        const QByteArray v = property(rootWindow(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        return v.size() >= 4 ? *reinterpret_cast<const quint32 *>(v.constData()) : 0;
    }
    // Whether the window is still there (mapped or not).
    bool exists(quint32 window)
    {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        free(a);
        return a != nullptr;
    }
    bool isViewable(quint32 window)
    {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return viewable;
    }

    // Every viewable window of the process, also those that are not managed (such as a tray icon
    // embedded in the tray host).
    QList<XWindow> allWindowsOf(qint64 pid)
    {
        QList<XWindow> result;
        QList<xcb_window_t> todo{rootWindow()};
        while (!todo.isEmpty()) {
            const xcb_window_t w = todo.takeFirst();
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
            if (!tree) continue;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                todo.append(children[i]);
            free(tree);
            const QByteArray p = property(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            if (p.size() >= 4 && *reinterpret_cast<const quint32 *>(p.constData()) == quint32(pid) && isViewable(w)) {
                XWindow x;
                x.id = w;
                x.pid = quint32(pid);
                x.name = QString::fromUtf8(property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING")));
                x.geometry = geometryOf(w);
                result.append(x);
            }
        }
        return result;
    }

    // The window's pixels as the X server holds them (opaque; black where it cannot be read).
    QImage image(quint32 window)
    {
        const QRect g = geometryOf(window);
        QImage result(g.size().isEmpty() ? QSize(1, 1) : g.size(), QImage::Format_RGB32);
        result.fill(Qt::black);
        xcb_get_image_reply_t *r = xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(g.width()), uint16_t(g.height()), ~0u),
            nullptr);
        if (r && (r->depth == 24 || r->depth == 32) && xcb_get_image_data_length(r) >= g.width() * g.height() * 4) {
            const auto *data = reinterpret_cast<const quint32 *>(xcb_get_image_data(r));
            for (int y = 0; y < g.height(); ++y)
                for (int x = 0; x < g.width(); ++x)
                    result.setPixel(x, y, 0xff000000u | data[y * g.width() + x]);
        }
        free(r);
        return result;
    }

    // The keyboard's modifier and lock state, as the X server reports it with the pointer.
    quint16 keyState()
    {
        xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, rootWindow()), nullptr);
        const quint16 mask = r ? r->mask : 0;
        free(r);
        return mask;
    }

    // Whether Ctrl+Alt+letter is free to grab (no other client holds it).
    bool hotKeyFree(char letter)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        xcb_keycode_t *codes =
            xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(QChar::fromLatin1(letter).toLower().unicode()));
        bool free_ = false;
        if (codes && codes[0]) {
            const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
            xcb_generic_error_t *e =
                xcb_request_check(m_c, xcb_grab_key_checked(m_c, 1, rootWindow(), mods, codes[0], XCB_GRAB_MODE_ASYNC,
                                                            XCB_GRAB_MODE_ASYNC));
            free_ = !e;
            free(e);
            if (free_) xcb_request_check(m_c, xcb_ungrab_key_checked(m_c, codes[0], rootWindow(), mods));
        }
        free(codes);
        xcb_key_symbols_free(symbols);
        return free_;
    }

    // The window's _NET_WM_STATE, as atom names (e.g. "_NET_WM_STATE_MAXIMIZED_VERT").
    QStringList states(quint32 window)
    {
        QStringList names;
        const QByteArray v = property(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(v.constData());
        for (qsizetype i = 0; i < v.size() / 4; ++i) {
            xcb_get_atom_name_reply_t *r = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atoms[i]), nullptr);
            if (r) names.append(QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r)));
            free(r);
        }
        return names;
    }
    bool isMaximized(quint32 window)
    {
        const QStringList s = states(window);
        return s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    // Asks the window manager to maximise the window or to take the maximised state away, as a
    // pager or the title bar's button does.
    void setMaximized(quint32 window, bool maximized)
    {
        xcb_client_message_event_t e = {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atom("_NET_WM_STATE");
        e.data.data32[0] = maximized ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        e.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        e.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        e.data.data32[3] = 2; // from a pager
        xcb_send_event(m_c, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
    }
    // Asks the window manager to close the window, as the title bar's close button does.
    void closeWindow(quint32 window)
    {
        xcb_client_message_event_t e = {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atom("_NET_CLOSE_WINDOW");
        e.data.data32[0] = XCB_CURRENT_TIME;
        e.data.data32[1] = 2; // from a pager
        xcb_send_event(m_c, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
    }
    // The managed windows from the bottom of the stack to its top (_NET_CLIENT_LIST_STACKING).
    QList<quint32> stackingOrder()
    {
        const QByteArray v = property(rootWindow(), atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
        const auto *ids = reinterpret_cast<const xcb_window_t *>(v.constData());
        return QList<quint32>(ids, ids + v.size() / 4);
    }
    // The root window's extent: the whole screen.
    QRect screen() { return geometryOf(rootWindow()); }
    // The work area of the first desktop, as the window manager publishes it.
    QRect workArea()
    {
        const QByteArray v = property(rootWindow(), atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
        if (v.size() < 16) return {};
        const auto *d = reinterpret_cast<const quint32 *>(v.constData());
        return QRect(int(d[0]), int(d[1]), int(d[2]), int(d[3]));
    }
    // The window with the window manager's frame around it (_NET_FRAME_EXTENTS).
    QRect frameGeometry(quint32 window)
    {
        const QRect g = geometryOf(window);
        const QByteArray v = property(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        if (v.size() < 16) return g;
        const auto *d = reinterpret_cast<const quint32 *>(v.constData());
        return g.adjusted(-int(d[0]), -int(d[2]), int(d[1]), int(d[3]));
    }

private:
    xcb_window_t rootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    QByteArray property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, name, type, 0, 1 << 16), nullptr);
        QByteArray v;
        if (r) v = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        return v;
    }
    QRect geometryOf(xcb_window_t w)
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        xcb_translate_coordinates_reply_t *t =
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, rootWindow(), 0, 0), nullptr);
        QRect r;
        if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        free(g);
        free(t);
        return r;
    }

    xcb_connection_t *m_c;
};

// The desktop's sound sink (a null sink under the test command): the test records its monitor.
// Only one test program plays sounds, so its recordings hear no other test.
class SoundSink {
public:
    SoundSink() : m_name(runTool(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")}).trimmed()) {}
    ~SoundSink() { stopRecording(); }
    bool ok() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }

    void startRecording()
    {
        m_raw.clear();
        m_recorder = std::make_unique<QProcess>();
        m_recorder->start(QStringLiteral("parec"),
                          {QStringLiteral("-d"), m_name + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                           QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        m_recorder->waitForStarted(5000);
    }
    // Stops recording; the number of samples louder than a whisper.
    int stopRecording()
    {
        if (!m_recorder) return 0;
        m_recorder->terminate();
        m_recorder->waitForFinished(5000);
        m_raw += m_recorder->readAllStandardOutput();
        m_recorder.reset();
        return loudSince(0);
    }
    // While recording: the samples recorded so far.
    qsizetype samples()
    {
        if (m_recorder) m_raw += m_recorder->readAllStandardOutput();
        return m_raw.size() / 2;
    }
    // The samples louder than a whisper from the first'th on.
    int loudSince(qsizetype first)
    {
        samples();
        int loud = 0;
        const auto *values = reinterpret_cast<const qint16 *>(m_raw.constData());
        for (qsizetype i = first; i < m_raw.size() / 2; ++i)
            if (std::abs(int(values[i])) > 300) ++loud;
        return loud;
    }

    // The index of the last sample louder than a whisper; -1 when there is none.
    qsizetype lastLoud()
    {
        samples();
        const auto *values = reinterpret_cast<const qint16 *>(m_raw.constData());
        for (qsizetype i = m_raw.size() / 2 - 1; i >= 0; --i)
            if (std::abs(int(values[i])) > 300) return i;
        return -1;
    }

private:
    QString m_name;
    std::unique_ptr<QProcess> m_recorder;
    QByteArray m_raw;
};

// A private copy of the program in a directory of its own, with its own settings and cache.
class Program {
public:
    // hotKey: the letter for settings.dat (none: the default); inDir: start the copy that is in
    // that directory instead of making one.
    explicit Program(const QUrl &home, bool withSound = true, const QString &sink = {}, const QString &hotKey = {},
                     const QString &inDir = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.console.debug=true"));
        if (!sink.isEmpty()) env.insert(QStringLiteral("PULSE_SINK"), sink);
        m_process.setProcessEnvironment(env);
        if (!inDir.isEmpty()) {
            m_process.setProgram(inDir + QStringLiteral("/velmora-alarm"));
            m_process.setWorkingDirectory(inDir);
            return;
        }
        const QString dir = m_dir.path();
        QFile::copy(binDir() + QStringLiteral("/velmora-alarm"), dir + QStringLiteral("/velmora-alarm"));
        QFile(dir + QStringLiteral("/velmora-alarm"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (withSound) QFile::copy(binDir() + QStringLiteral("/notify.wav"), dir + QStringLiteral("/notify.wav"));
        QFile::link(binDir() + QStringLiteral("/qtwebengine_dictionaries"),
                    dir + QStringLiteral("/qtwebengine_dictionaries"));
        QFile::link(binDir() + QStringLiteral("/translations"), dir + QStringLiteral("/translations"));
        QFile settings(dir + QStringLiteral("/settings.dat"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("\xEF\xBB\xBFPROGRAM_ANASAYFA=" + home.toString().toUtf8() + "\r\n" +
                           (hotKey.isEmpty() ? QByteArray() : "PROGRAM_KISAYOL=" + hotKey.toUtf8() + "\r\n"));
        settings.close();
        m_process.setProgram(dir + QStringLiteral("/velmora-alarm"));
        m_process.setWorkingDirectory(dir);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString dir() const { return m_dir.path(); }
    // An environment variable for the program, before start().
    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(name, value);
        m_process.setProcessEnvironment(env);
    }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(10000);
    }
    // Everything the program wrote to standard error so far.
    QString stderrText()
    {
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        return m_stderr;
    }
    int countInStderr(const QString &text) { return int(stderrText().count(text)); }
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }

    // Helper processes of the program (the web engine's), read from /proc.
    QList<qint64> children() const
    {
        QList<qint64> result;
        const qint64 me = m_process.processId();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (!isPid) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toLongLong() == me) result.append(pid);
        }
        return result;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_stderr;
};

inline bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace e2e
