// Latency of one notice: from the page's console.log to the pop-up's window being exposed on the X
// server, through the program's own main window, with no pop-up up and with the screen full of them;
// beside the floor, a bare Qt WebEngine view that only receives the same console message. Needs an X display and the
// demo server's address as the first argument (bench/run starts both). Prints figures; asserts nothing.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "notify/NotificationManager.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupGeometry.h"
#include "notify/PopupManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using bench::ExposeWatch;
using bench::waitFor;

namespace {

class ConsolePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    std::function<void()> onMessage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override
    {
        if (onMessage) onMessage();
    }
};

// Waits in the event loop until done() holds or the time is up.
// The line is logged by the demo page's own script (its flood function, once): the program takes notices
// only from its home address's pages, and a line of injected code carries no page address.
QString script(const QString &i)
{
    return QStringLiteral(
               "flood({text: '{\"ntype\":0,\"ntitle\":\"Ölçüm\",\"nmsg\":\"bildirim %1\"}', count: 1, over: 0})")
        .arg(i);
}
QString script(int i)
{
    return script(QString::number(i));
}

// Records when a pop-up window is exposed.
} // namespace

int main(int argc, char *argv[])
{
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    QApplication::setQuitOnLastWindowClosed(false);
    if (QCoreApplication::arguments().size() < 2) {
        std::fprintf(stderr,
                     "usage: bench_notice_latency <demo address> [rounds] [gap between notices, ms] [nospare]\n");
        return 2;
    }
    const QUrl page(QCoreApplication::arguments().at(1));
    const int rounds = QCoreApplication::arguments().size() > 2 ? QCoreApplication::arguments().at(2).toInt() : 200;
    // Notices come apart, not back to back: between two, the program has time to get ready for the
    // next (its spare pop-up window). 0 sends them back to back.
    const int gapMs = QCoreApplication::arguments().size() > 3 ? QCoreApplication::arguments().at(3).toInt() : 100;
    // "nospare": every notice finds no spare pop-up window, as before there was one (for comparison).
    const bool noSpare = QCoreApplication::arguments().value(4) == QLatin1String("nospare");
    QElapsedTimer clock;
    clock.start();

    // The floor: a bare view of the same page, timing only the console message's arrival.
    std::vector<double> floor;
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
        waitFor([&] { return loaded; }, 30000);
        for (int i = 0; i < rounds; ++i) {
            bool got = false;
            bare->onMessage = [&] { got = true; };
            const qint64 t0 = clock.nsecsElapsed();
            bare->runJavaScript(script(i));
            if (waitFor([&] { return got; }, 5000)) floor.push_back(double(clock.nsecsElapsed() - t0) / 1e6);
            // Paced as the program's notices below: after a pause the engine's threads have gone to
            // sleep, and waking them is part of every notice's way.
            if (gapMs > 0) waitFor([] { return false; }, gapMs);
        }
        view.setPage(nullptr);
        delete bare;
    }

    // The program: main window, bridge, manager, pop-up window on the X server.
    std::vector<double> program, arrival, creation, exposure, withFullScreen;
    int full = 0;
    {
        browser::Runtime runtime;
        app::MainWindow frm(&runtime);
        frm.showMaximized();
        QWebEnginePage *main = nullptr;
        waitFor([&] { return (main = frm.mainBrowser()->mainPage()) != nullptr; }, 30000);
        bool loaded = false;
        QObject::connect(main, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        if (main->url() != page) main->load(page);
        waitFor([&] { return loaded; }, 30000);
        ExposeWatch watch;
        watch.clock = &clock;
        app.installEventFilter(&watch);
        // Where the time goes: the notice's arrival at the manager (a cell taken), the window created
        // and mapped (the manager's call returned), and the exposure.
        qint64 arrivedAt = -1, mappedAt = -1;
        QObject::connect(frm.notificationManager(), &notify::NotificationManager::popupCountChanged, &app,
                         [&](int count) {
                             if (count > 0 && arrivedAt < 0) arrivedAt = clock.nsecsElapsed();
                         });
        QObject::connect(frm.notificationManager(), &notify::NotificationManager::noticeAccepted, &app,
                         [&] { mappedAt = clock.nsecsElapsed(); });
        for (int i = 0; i < rounds; ++i) {
            // Nothing shows (the page is not at the program's home address, whose pages alone raise
            // notices): no use waiting five seconds for each of the rounds.
            if (i == 3 && program.empty()) break;
            if (noSpare) delete qobject_cast<notify::PopupManager *>(frm.notificationManager())->sparePopup();
            watch.exposedAt = -1;
            arrivedAt = mappedAt = -1;
            const qint64 t0 = clock.nsecsElapsed();
            main->runJavaScript(script(i));
            if (waitFor([&] { return watch.exposedAt >= 0; }, 5000)) {
                program.push_back(double(watch.exposedAt - t0) / 1e6);
                if (arrivedAt >= 0 && mappedAt >= arrivedAt) {
                    arrival.push_back(double(arrivedAt - t0) / 1e6);
                    creation.push_back(double(mappedAt - arrivedAt) / 1e6);
                    exposure.push_back(double(watch.exposedAt - mappedAt) / 1e6);
                }
            }
            // Close at once so that the grid never fills.
            for (notify::NotificationWindow *form :
                 qobject_cast<notify::PopupManager *>(frm.notificationManager())->popups())
                form->onCloseClicked();
            waitFor([&] { return frm.notificationManager()->popupCount() == 0; }, 5000);
            if (gapMs > 0) waitFor([] { return false; }, gapMs);
        }
        app.removeEventFilter(&watch);

        // The same notices with the screen full of pop-ups of the 5-minute kind: each new one takes the cell of
        // the oldest at once.
        auto *popups = qobject_cast<notify::PopupManager *>(frm.notificationManager());
        const QRect area = popups ? popups->workArea() : QRect();
        const int cells =
            (area.width() / notify::PopupGeometry::Width) * (area.height() / notify::PopupGeometry::Height);
        if (popups && cells > 0 && !program.empty()) {
            popups->clearQueue();
            waitFor([&] { return popups->popupCount() == 0; }, 5000);
            main->runJavaScript(
                QStringLiteral("flood({text: '{\"ntype\":1,\"ntitle\":\"Dolu\",\"nmsg\":\"ekran {n}\"}', "
                               "count: %1, over: 0})")
                    .arg(cells));
            waitFor([&] { return popups->takenCells() == cells && popups->popupCount() == cells; }, 10000);
            waitFor([] { return false; }, 1000);
            full = popups->popupCount();
            ExposeWatch titled;
            titled.clock = &clock;
            titled.wholeTitle = true;
            app.installEventFilter(&titled);
            for (int i = 0; i < rounds; ++i) {
                titled.prefix = QStringLiteral("Ölçüm - bildirim dolu %1").arg(i);
                titled.exposedAt = -1;
                const qint64 t0 = clock.nsecsElapsed();
                main->runJavaScript(script(QStringLiteral("dolu %1").arg(i)));
                if (waitFor([&] { return titled.exposedAt >= 0; }, 5000))
                    withFullScreen.push_back(double(titled.exposedAt - t0) / 1e6);
                if (gapMs > 0) waitFor([] { return false; }, gapMs);
            }
            app.removeEventFilter(&titled);
            popups->clearQueue();
            waitFor([&] { return popups->popupCount() == 0; }, 5000);
        }
        frm.releaseBrowsers();
    }

    if (program.empty()) {
        std::fprintf(stderr, "bench_notice_latency: no pop-up showed for the notices of %s\n",
                     qPrintable(page.toString()));
        return 1;
    }
    bench::reportMs("bare view: console message", floor);
    bench::reportMs("program: pop-up exposed on X", program);
    bench::reportMs("  of it: console to the manager", arrival);
    bench::reportMs("  of it: window created and mapped", creation);
    bench::reportMs("  of it: map to exposure", exposure);
    const QByteArray fullName = QStringLiteral("program, %1 pop-ups up: exposed").arg(full).toUtf8();
    bench::reportMs(fullName.constData(), withFullScreen);
    return 0;
}
