// Measures the animation tick with a full screen of pop-ups, and the wake-ups of an idle manager.
// Needs an X display. Prints figures; asserts nothing.
#include "fakes/FakeDesktop.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Voluntary plus involuntary context switches of every thread of this process: each time a thread
// sleeps and is woken again counts once.
long long contextSwitches()
{
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

double idleWakeupsPerSecond(int ms)
{
    QCoreApplication::processEvents();
    const long long before = contextSwitches();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit); // this one timer wakes the loop once at the end
    loop.exec();
    return double(contextSwitches() - before - 1) * 1000.0 / ms;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The desktop's own, on a fixed work area.
    fakes::FakeDesktop desktop;
    desktop.setWorkArea(QSize(1920, 1040));
    notify::PopupManager notify(desktop);
    // The spare pop-up window is built once, a moment after the manager: built here, so that the idle
    // figure counts what recurs.
    notify.prepareSpare();
    QCoreApplication::processEvents();

    std::printf("idle manager before any pop-up: %.2f wake-ups/s (tick timer running: %d)\n",
                idleWakeupsPerSecond(5000), int(notify.tickRunning()));

    // 42 pop-ups growing, showing and shrinking together, stepped by hand so that only the tick is timed.
    notify.setManualTicks(true);
    std::vector<double> grow, show, shrink, after;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 42; ++i)
            notify.notify({QStringLiteral("Başlık"), QStringLiteral("Mesaj %1").arg(i), QString::number(i), 200});
        QCoreApplication::processEvents();
        int tick = 0;
        while (!notify.popups().isEmpty()) {
            const notify::NotificationWindow::State state = notify.popups().constFirst()->state();
            QElapsedTimer t;
            t.start();
            notify.animationTick();
            const double us = double(t.nsecsElapsed()) / 1000.0;
            (state == notify::NotificationWindow::State::Growing   ? grow
             : state == notify::NotificationWindow::State::Showing ? show
                                                                   : shrink)
                .push_back(us);
            // Let the X server and the window manager take the moves, as between real ticks; the
            // painting and the server's answers the tick caused are timed apart.
            t.restart();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (state == notify::NotificationWindow::State::Growing) after.push_back(double(t.nsecsElapsed()) / 1000.0);
            if (++tick > 2000) break;
        }
    }
    const auto report = [](const char *name, const std::vector<double> &v) {
        if (v.empty()) return;
        std::printf("tick with 42 pop-ups %-9s median %8.1f us  p99 %8.1f us  (n=%zu)\n", name, percentile(v, 0.5),
                    percentile(v, 0.99), v.size());
    };
    report("growing", grow);
    report("showing", show);
    report("shrinking", shrink);
    if (!after.empty())
        std::printf("events after a growing tick (painting, the server's answers) median %8.1f us  p99 %8.1f us\n",
                    percentile(after, 0.5), percentile(after, 0.99));

    notify.setManualTicks(false);
    std::printf("idle manager after the pop-ups have gone: %.2f wake-ups/s (tick timer running: %d)\n",
                idleWakeupsPerSecond(5000), int(notify.tickRunning()));
    return 0;
}
