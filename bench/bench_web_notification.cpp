// Latency of a web notification (`new Notification(...)` in the page) to its pop-up being exposed on
// the X server, beside that of a console notice, in the same run and the same program window. Needs an
// X display and the demo server at the program's home address (bench/run starts it on
// http://127.0.0.1:8765/). Prints figures; asserts nothing.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "notify/NotificationManager.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench::ExposeWatch;
using bench::waitFor;

int main(int argc, char *argv[])
{
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = QCoreApplication::arguments().size() > 1 ? QCoreApplication::arguments().at(1).toInt() : 100;
    QElapsedTimer clock;
    clock.start();

    browser::Runtime runtime;
    app::MainWindow frm(&runtime);
    frm.showMaximized();
    QWebEnginePage *main = nullptr;
    waitFor([&] { return (main = frm.mainBrowser()->mainPage()) != nullptr; }, 30000);
    waitFor([&] { return main->url().isValid() && !main->isLoading() && main->title().size() > 0; }, 30000);
    QString permission;
    main->runJavaScript(QStringLiteral("Notification.requestPermission().then(p => window.benchPermission = p); 0"));
    waitFor(
        [&] {
            main->runJavaScript(QStringLiteral("window.benchPermission || ''"),
                                [&](const QVariant &v) { permission = v.toString(); });
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return !permission.isEmpty();
        },
        10000);
    if (permission != QLatin1String("granted"))
        std::printf("web notifications: permission '%s' at %s (the demo must be at the home address)\n",
                    qPrintable(permission), qPrintable(main->url().toString()));

    ExposeWatch watch;
    watch.clock = &clock;
    app.installEventFilter(&watch);
    std::vector<double> console, web;
    for (int i = 0; i < rounds; ++i) {
        for (bool viaWeb : {false, true}) {
            if (viaWeb && permission != QLatin1String("granted")) continue;
            std::vector<double> &times = viaWeb ? web : console;
            // A kind that showed nothing in its first rounds shows nothing at all: no use waiting five
            // seconds for each of its rounds.
            if (i >= 3 && times.empty()) continue;
            watch.exposedAt = -1;
            const qint64 t0 = clock.nsecsElapsed();
            // The console line is logged by the demo page's own script (its flood function, once): the
            // program takes notices only from its home address's pages, and a line of injected code
            // carries no page address.
            main->runJavaScript(
                viaWeb ? QStringLiteral("new Notification('Ölçüm', {body: 'web %1', tag: 'w%1'}); 0").arg(i)
                       : QStringLiteral("flood({text: '{\"ntype\":0,\"ntitle\":\"Ölçüm\",\"nmsg\":\"konsol "
                                        "%1\"}', count: 1, over: 0})")
                             .arg(i));
            if (waitFor([&] { return watch.exposedAt >= 0; }, 5000))
                times.push_back(double(watch.exposedAt - t0) / 1e6);
            for (notify::NotificationWindow *form :
                 qobject_cast<notify::PopupManager *>(frm.notificationManager())->popups())
                form->onCloseClicked();
            waitFor([&] { return frm.notificationManager()->popupCount() == 0; }, 5000);
        }
    }
    app.removeEventFilter(&watch);
    frm.releaseBrowsers();

    if (console.empty()) std::printf("console notice: no pop-up showed at %s\n", qPrintable(main->url().toString()));
    if (web.empty() && permission == QLatin1String("granted"))
        std::printf("web notification: no pop-up showed at %s\n", qPrintable(main->url().toString()));
    bench::reportMs("console notice -> pop-up exposed", console);
    bench::reportMs("web notification -> pop-up exposed", web);
    return 0;
}
