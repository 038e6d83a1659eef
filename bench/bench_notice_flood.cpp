// The notice queue under floods, through the program's own main window and the demo server's page:
//   flood <address> [rounds]  10,000 distinct notices of the 15-second kind in 10 s, the window in the
//                             tray: backlog drain time, time until a notice pushed after the flood shows,
//                             peak resident memory of the process
//   flood-bare <address>      the floor: a bare Qt WebEngine view that only receives the same flood
//   large <address>           200 notices of 500 KB each with the screen full: resident memory growth
//   large-bare <address>      the floor: a bare view that only receives the same 200 messages
//   newest <address> [rounds] the newest notice after a burst of 3,000 (2,000 distinct, 1,000 identical), a
//                             burst of 10,000 and inside a stream of 200 a second: from its push to its pop-up
//                             exposed on X, beside a bare view's receiving the same line in the same run; and
//                             the main thread's busy time per 1,000 notices, the program's and the bare view's
// The web engine's helpers are processes of their own; the figures are those of this process, where
// the program's main window, its notices and the engine's browser side live. Needs an X display and
// the demo server's address (bench/run starts both). Prints figures; asserts nothing.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupGeometry.h"
#include "notify/PopupManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using bench::ExposeWatch;
using bench::waitFor;

namespace {

constexpr int FloodCount = 10000;
constexpr int FloodMs = 10000;
constexpr int LargeCount = 200;
constexpr int LargeBytes = 500 * 1000;

// Waits in the event loop until done() holds or the time is up.
// A field of /proc/self/status in MiB (VmRSS: resident now, VmHWM: the peak since the last reset).
double statusMiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return double(line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    return -1;
}

// Starts a new peak: VmHWM is set back to the current resident size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

class Demo {
public:
    explicit Demo(const QUrl &base) : m_base(base) {}
    int post(const QString &path, const QByteArray &body)
    {
        QNetworkRequest request(m_base.resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
        std::unique_ptr<QNetworkReply> reply(m_net.post(request, body));
        waitFor([&] { return reply->isFinished(); }, 30000);
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    int flood(const QString &text, int count, int overMs)
    {
        return post(QStringLiteral("/api/flood?count=%1&over=%2").arg(count).arg(overMs), text.toUtf8());
    }
    int console(const QString &text) { return post(QStringLiteral("/api/console"), text.toUtf8()); }
    int clients()
    {
        std::unique_ptr<QNetworkReply> reply(
            m_net.get(QNetworkRequest(m_base.resolved(QUrl(QStringLiteral("/api/clients"))))));
        waitFor([&] { return reply->isFinished(); }, 10000);
        const QByteArray json = reply->readAll();
        const qsizetype colon = json.indexOf(':');
        return colon < 0 ? -1 : json.mid(colon + 1).replace('}', "").trimmed().toInt();
    }

private:
    QUrl m_base;
    QNetworkAccessManager m_net;
};

QString notice(int ntype, const QString &title, const QString &text)
{
    return QStringLiteral(R"({"ntype":%1,"ntitle":"%2","nmsg":"%3"})").arg(ntype).arg(title, text);
}

QString largeNotice()
{
    return notice(0, QStringLiteral("Büyük {n}"), QString(LargeBytes - 60, QLatin1Char('x')));
}

struct Spread {
    double median, low, high;
};
Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}
void print(const char *name, const std::vector<double> &v, const char *unit)
{
    if (v.empty()) return;
    const Spread s = spread(v);
    std::printf("%-54s median %8.1f %s  (%.1f to %.1f, n=%zu)\n", name, s.median, unit, s.low, s.high, v.size());
}

// A page that only counts the console messages holding a mark.
class ConsolePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QString mark;
    int seen = 0;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        if (message.contains(mark)) ++seen;
    }
};

int runBare(Demo &demo, const QUrl &page, bool large)
{
    QWebEngineProfile profile;
    auto *bare = new ConsolePage(&profile);
    QWebEngineView view;
    view.setPage(bare);
    view.resize(1180, 711);
    view.show();
    bool loaded = false;
    QObject::connect(bare, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    bare->load(page);
    waitFor([&] { return loaded && demo.clients() >= 1; }, 30000);
    view.hide();
    waitFor([] { return false; }, 3000);

    const double before = statusMiB("VmRSS:");
    resetPeak();
    const int count = large ? LargeCount : FloodCount;
    bare->mark = large ? QStringLiteral("Büyük") : QStringLiteral("Yoğun");
    QElapsedTimer t;
    t.start();
    if (large)
        demo.flood(largeNotice(), LargeCount, 0);
    else
        demo.flood(notice(0, QStringLiteral("Yoğun"), QStringLiteral("bildirim {n}")), FloodCount, FloodMs);
    waitFor([&] { return bare->seen >= count; }, 120000);
    const double arrived = double(t.elapsed()) / 1000.0;
    waitFor([] { return false; }, 3000);
    std::printf(
        "bare view, %d %s: all arrived after %.1f s; resident %.1f MiB before, %+.1f MiB after, peak %+.1f MiB\n",
        bare->seen, large ? "messages of 500 KB" : "flood messages", arrived, before, statusMiB("VmRSS:") - before,
        statusMiB("VmHWM:") - before);
    view.setPage(nullptr);
    delete bare;
    return 0;
}

// The program's main window with the demo page loaded and connected to the push, hidden in the tray.
struct ProgramWindow {
    browser::Runtime runtime;
    app::MainWindow frm{&runtime};
    int arrivals = 0;
    QString mark;
    // When the console line holding newestMark reached the program, on clock.
    QString newestMark;
    const QElapsedTimer *clock = nullptr;
    qint64 newestAt = -1;

    bool start(Demo &demo, const QUrl &page)
    {
        frm.showMaximized();
        QWebEnginePage *main = nullptr;
        if (!waitFor([&] { return (main = frm.mainBrowser()->mainPage()) != nullptr; }, 30000)) return false;
        QObject::connect(frm.mainBrowser(), &browser::Browser::consoleMessage,
                         [this](QObject *, quint64, int, const QString &message, int, const QString &) {
                             if (!mark.isEmpty() && message.contains(mark)) ++arrivals;
                             if (clock && newestAt < 0 && !newestMark.isEmpty() && message.contains(newestMark))
                                 newestAt = clock->nsecsElapsed();
                         });
        bool loaded = false;
        QObject::connect(main, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        if (main->url() != page) main->load(page);
        if (!waitFor([&] { return loaded && demo.clients() >= 1; }, 30000)) return false;
        frm.hide();
        return true;
    }
    // The program's own pop-ups (the benchmark runs on X11).
    notify::PopupManager *notify() const { return qobject_cast<notify::PopupManager *>(frm.notificationManager()); }
    int onScreen() const
    {
        const QList<notify::NotificationWindow *> popups = notify()->popups();
        return int(std::count_if(popups.cbegin(), popups.cend(),
                                 [](notify::NotificationWindow *f) { return !f->finished(); }));
    }
    const notify::NotificationWindow *popupTitled(const QString &title) const
    {
        for (const notify::NotificationWindow *form : notify()->popups())
            if (form->notice().title == title && !form->finished()) return form;
        return nullptr;
    }
    int cells() const
    {
        const QSize area = notify()->workArea().size();
        return (area.width() / notify::PopupGeometry::Width) * (area.height() / notify::PopupGeometry::Height);
    }
    void clear()
    {
        notify()->clearQueue();
        waitFor([&] { return notify()->popupCount() == 0; }, 10000);
    }
};

int runFlood(Demo &demo, const QUrl &page, int rounds)
{
    ProgramWindow w;
    if (!w.start(demo, page)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    std::printf("program, %d distinct notices of the 15-second kind in %d s, window in the tray, %d cells, queue "
                "of %d:\n",
                FloodCount, FloodMs / 1000, w.cells(), notify::NoticeQueue::MaxQueued);
    std::vector<double> drainAfterEnd, drainAfterStart, newest, report, peak, peakGrowth, most;
    const QRegularExpression reportText(QStringLiteral("^(\\d+) bildirim gösterilemedi$"));
    for (int round = 1; round <= rounds; ++round) {
        w.clear();
        waitFor([] { return false; }, 2000);
        const double before = statusMiB("VmRSS:");
        resetPeak();
        w.mark = QStringLiteral("\"ntitle\":\"Yoğun\"");
        w.arrivals = 0;
        QElapsedTimer t;
        t.start();
        demo.flood(notice(0, QStringLiteral("Yoğun"), QStringLiteral("bildirim {n} / tur %1").arg(round)), FloodCount,
                   FloodMs);
        qint64 ended = -1, pushed = -1, shown = -1, drained = -1, reported = -1;
        int dropped = 0, mostOnScreen = 0, mostQueued = 0;
        const QString newestTitle = QStringLiteral("Son %1").arg(round);
        waitFor(
            [&] {
                mostOnScreen = std::max(mostOnScreen, w.onScreen());
                mostQueued = std::max(mostQueued, int(w.notify()->queue().size()));
                if (ended < 0 && w.arrivals >= FloodCount) {
                    ended = t.elapsed();
                    pushed = ended;
                    demo.console(notice(0, newestTitle, QStringLiteral("sel bitti")));
                }
                if (pushed >= 0 && shown < 0 && w.popupTitled(newestTitle)) shown = t.elapsed();
                if (ended >= 0 && drained < 0 && w.notify()->queue().isEmpty()) drained = t.elapsed();
                if (const notify::NotificationWindow *r = w.popupTitled(notify::NoticeQueue::droppedReportTitle());
                    r && reported < 0) {
                    reported = t.elapsed();
                    dropped = reportText.match(r->notice().text).captured(1).toInt();
                }
                return reported >= 0 && shown >= 0;
            },
            600000);
        const double peakMiB = statusMiB("VmHWM:");
        std::printf("  round %d: flood over after %.1f s; backlog drained %.1f s after it; newest shown %.1f s after "
                    "its push; report \"%d bildirim gösterilemedi\" at %.1f s; most %d on screen, %d queued; "
                    "resident %.0f MiB before, peak %.0f MiB\n",
                    round, double(ended) / 1000, double(drained - ended) / 1000, double(shown - pushed) / 1000, dropped,
                    double(reported) / 1000, mostOnScreen, mostQueued, before, peakMiB);
        std::fflush(stdout);
        drainAfterEnd.push_back(double(drained - ended) / 1000);
        drainAfterStart.push_back(double(drained) / 1000);
        newest.push_back(double(shown - pushed) / 1000);
        report.push_back(double(reported) / 1000);
        peak.push_back(peakMiB);
        peakGrowth.push_back(peakMiB - before);
        most.push_back(mostOnScreen);
    }
    print("backlog drain time after the flood's end", drainAfterEnd, "s");
    print("backlog drain time from the flood's start", drainAfterStart, "s");
    print("a notice pushed after the flood: on screen after", newest, "s");
    print("report of the dropped notices, from the flood's start", report, "s");
    print("peak resident memory of the process", peak, "MiB");
    print("peak resident growth during the flood", peakGrowth, "MiB");
    print("most pop-ups on screen at once", most, "");
    w.clear();
    w.frm.releaseBrowsers();
    return 0;
}

int runLarge(Demo &demo, const QUrl &page)
{
    ProgramWindow w;
    if (!w.start(demo, page)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    // A full screen of 5-minute notices, and some waiting.
    w.mark = QStringLiteral("\"ntitle\":\"Dolu");
    demo.flood(notice(1, QStringLiteral("Dolu {n}"), QStringLiteral("ekran dolu")), w.cells() + 10, 0);
    waitFor([&] { return w.arrivals >= w.cells() + 10 && w.onScreen() == w.cells(); }, 60000);
    waitFor([] { return false; }, 3000);

    const double before = statusMiB("VmRSS:");
    resetPeak();
    w.mark = QStringLiteral("\"ntitle\":\"Büyük");
    w.arrivals = 0;
    QElapsedTimer t;
    t.start();
    demo.flood(largeNotice(), LargeCount, 0);
    waitFor([&] { return w.arrivals >= LargeCount; }, 120000);
    const double arrived = double(t.elapsed()) / 1000.0;
    waitFor([] { return false; }, 3000);
    qsizetype queued = 0;
    for (const notify::Notice &p : w.notify()->queue())
        queued += p.title.size() + p.text.size() + p.id.size();
    std::printf("program, %d notices of 500 KB with the screen full (%d on screen): all arrived after %.1f s; resident "
                "%.1f MiB before, %+.1f MiB after, peak %+.1f MiB; queue %lld notices, %lld KiB of text; %d dropped\n",
                w.arrivals, w.onScreen(), arrived, before, statusMiB("VmRSS:") - before, statusMiB("VmHWM:") - before,
                static_cast<long long>(w.notify()->queue().size()), static_cast<long long>(queued * 2 / 1024),
                w.notify()->droppedCount());
    w.clear();
    w.frm.releaseBrowsers();
    return 0;
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The floods of the newest-notice figures: distinct notices, then identical ones, over so many milliseconds;
// the newest is pushed when the page has logged this many of them (all: once the burst has been pushed).
struct Scenario {
    const char *name;
    int distinct;
    int identical;
    int overMs;
    int pushAfter;
};
const Scenario NewestScenarios[] = {
    {"burst of 3,000", 2000, 1000, 0, 0},
    {"burst of 10,000", 10000, 0, 0, 0},
    {"stream of 200/s", 2000, 0, 10000, 1000},
};

// A page that counts the flood's console lines and notes when the newest one came.
class NewestPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QElapsedTimer *clock = nullptr;
    QString newest;
    int flood = 0;
    qint64 newestAt = -1;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        if (!newest.isEmpty() && message.contains(newest))
            newestAt = clock->nsecsElapsed();
        else if (message.contains(QStringLiteral("\"ntitle\":\"Yoğun\"")) ||
                 message.contains(QStringLiteral("\"ntitle\":\"Aynı\"")))
            ++flood;
    }
};

// Pushes the scenario's flood, and its newest notice (at pushedAt) when the page has logged enough of it; returns
// whether the newest arrived (seen()), once the flood has been logged and everything has settled for 2 s.
// busyMs: the main thread's CPU time from the first push to then.
bool pushScenario(Demo &demo, const Scenario &sc, const QString &newestTitle, const QElapsedTimer &clock,
                  const std::function<int()> &logged, const std::function<bool()> &seen, qint64 *pushedAt,
                  double *busyMs)
{
    const double cpu0 = threadCpuMs();
    const QString tag = newestTitle.section(QLatin1Char(' '), 1);
    demo.flood(notice(0, QStringLiteral("Yoğun"), QStringLiteral("bildirim {n} / %1").arg(tag)), sc.distinct,
               sc.overMs);
    if (sc.identical > 0)
        demo.flood(notice(0, QStringLiteral("Aynı"), QStringLiteral("hep aynı %1").arg(tag)), sc.identical, 0);
    if (sc.pushAfter > 0) waitFor([&] { return logged() >= sc.pushAfter; }, 60000);
    *pushedAt = clock.nsecsElapsed();
    demo.console(notice(0, newestTitle, QStringLiteral("en yeni")));
    const bool shown = waitFor(seen, 120000);
    waitFor([&] { return logged() >= sc.distinct + sc.identical; }, 120000);
    waitFor([] { return false; }, 2000);
    *busyMs = threadCpuMs() - cpu0;
    return shown;
}

int runNewest(Demo &demo, const QUrl &page, int rounds)
{
    QElapsedTimer clock;
    clock.start();
    const size_t n = std::size(NewestScenarios);
    std::vector<std::vector<double>> bare(n), program(n), bareBusy(n), programBusy(n);
    // The floor first: a bare view of the same page.
    {
        QWebEngineProfile profile;
        auto *bareView = new NewestPage(&profile);
        bareView->clock = &clock;
        QWebEngineView view;
        view.setPage(bareView);
        view.resize(1180, 711);
        view.show();
        bool loaded = false;
        QObject::connect(bareView, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        bareView->load(page);
        waitFor([&] { return loaded && demo.clients() >= 1; }, 30000);
        view.hide();
        waitFor([] { return false; }, 2000);
        for (int round = 1; round <= rounds; ++round)
            for (size_t k = 0; k < n; ++k) {
                const QString title = QStringLiteral("Ölçüm b%1-%2").arg(round).arg(k);
                bareView->newest = title;
                bareView->flood = 0;
                bareView->newestAt = -1;
                double busy = 0;
                qint64 pushedAt = -1;
                const auto logged = [&] { return bareView->flood; };
                const auto seen = [&] { return bareView->newestAt >= 0; };
                if (pushScenario(demo, NewestScenarios[k], title, clock, logged, seen, &pushedAt, &busy)) {
                    bare[k].push_back(double(bareView->newestAt - pushedAt) / 1e6);
                    const int total = NewestScenarios[k].distinct + NewestScenarios[k].identical;
                    bareBusy[k].push_back(busy / (double(total) / 1000.0));
                }
                waitFor([] { return false; }, 1000);
            }
        view.setPage(nullptr);
        delete bareView;
    }
    // The program, its window in the tray.
    {
        ProgramWindow w;
        if (!w.start(demo, page)) {
            std::fprintf(stderr, "the page did not load\n");
            return 1;
        }
        ExposeWatch exposure;
        exposure.clock = &clock;
        qApp->installEventFilter(&exposure);
        for (int round = 1; round <= rounds; ++round)
            for (size_t k = 0; k < n; ++k) {
                w.clear();
                waitFor([] { return false; }, 1000);
                const QString title = QStringLiteral("Ölçüm p%1-%2").arg(round).arg(k);
                w.mark = QStringLiteral("\"ntitle\":\"");
                w.arrivals = 0;
                exposure.prefix = title + QStringLiteral(" - ");
                exposure.exposedAt = -1;
                w.clock = &clock;
                w.newestMark = title;
                w.newestAt = -1;
                double busy = 0;
                qint64 pushedAt = -1;
                // Every console line of the flood holds the mark, the newest's too.
                const auto logged = [&] { return w.arrivals; };
                const auto seen = [&] { return exposure.exposedAt >= 0; };
                if (pushScenario(demo, NewestScenarios[k], title, clock, logged, seen, &pushedAt, &busy)) {
                    program[k].push_back(double(exposure.exposedAt - pushedAt) / 1e6);
                    const int total = NewestScenarios[k].distinct + NewestScenarios[k].identical;
                    programBusy[k].push_back(busy / (double(total) / 1000.0));
                }
                std::printf("  round %d, %s: newest's console line %.1f ms, its pop-up exposed %.1f ms after its push; "
                            "%d on screen, %lld waiting\n",
                            round, NewestScenarios[k].name,
                            w.newestAt >= 0 ? double(w.newestAt - pushedAt) / 1e6 : -1.0,
                            exposure.exposedAt >= 0 ? double(exposure.exposedAt - pushedAt) / 1e6 : -1.0, w.onScreen(),
                            static_cast<long long>(w.notify()->queue().size()));
                std::fflush(stdout);
            }
        qApp->removeEventFilter(&exposure);
        w.clear();
        w.frm.releaseBrowsers();
    }
    for (size_t k = 0; k < n; ++k) {
        const auto median = [](std::vector<double> v) {
            if (v.empty()) return -1.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double b = median(bare[k]), p = median(program[k]);
        std::printf("newest notice after a %s: bare view %.1f ms, program %.1f ms on screen (%+.1f ms beyond the "
                    "bare view, n=%zu)\n",
                    NewestScenarios[k].name, b, p, p - b, program[k].size());
        std::printf("main thread busy per 1,000 notices, %s: bare view %.1f ms, program %.1f ms\n",
                    NewestScenarios[k].name, median(bareBusy[k]), median(programBusy[k]));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList modes{QStringLiteral("flood"), QStringLiteral("flood-bare"), QStringLiteral("large"),
                            QStringLiteral("large-bare"), QStringLiteral("newest")};
    if (arguments.size() < 3 || !modes.contains(arguments.at(1))) {
        std::fprintf(stderr,
                     "usage: bench_notice_flood flood|flood-bare|large|large-bare|newest <demo address> [rounds]\n");
        return 2;
    }
    const QString mode = arguments.at(1);
    const QUrl page(arguments.at(2));
    Demo demo(page);
    if (mode == QLatin1String("flood")) return runFlood(demo, page, arguments.size() > 3 ? arguments.at(3).toInt() : 3);
    if (mode == QLatin1String("large")) return runLarge(demo, page);
    if (mode == QLatin1String("newest"))
        return runNewest(demo, page, arguments.size() > 3 ? arguments.at(3).toInt() : 3);
    return runBare(demo, page, mode == QLatin1String("large-bare"));
}
