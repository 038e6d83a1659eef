// Memory of the DevTools panel: PSS of the whole process tree with the panel closed, open, and closed
// again, over a few cycles (does closing give the memory back?). Needs an X display and a page
// address. Prints figures; asserts nothing.
#include "BenchSupport.h"
#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "tools/BrowserTools.h"
#include "tools/devtools/DevToolsPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench::treePssMiB;
using bench::waitFor;

namespace {

// Builds a window with a browser, its tools and a channel, then reads the process tree's memory in
// a fixed rhythm: once before the panel was ever opened, then in each cycle once with it open and
// once after closing it. settle() runs the event loop for a set time before each reading, so that
// loading and teardown can go on while it waits. The readings are gathered in three lists, which
// report() summarises after the last cycle.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Needs at least one figure. The list is written out before the sort, so "in order" shows the
// cycles as they were measured and a steady climb stays visible. With an even count the median is
// the upper of the two middle figures: of four, v[2].
void report(const char *what, std::vector<double> v)
{
    QString each;
    for (double x : v)
        each += QString::number(x, 'f', 1) + u' ';
    std::sort(v.begin(), v.end());
    std::printf("DevTools panel %-12s PSS of the process tree: median %.1f MiB (min %.1f, max %.1f, n=%zu; in order: "
                "%s)\n",
                what, v[v.size() / 2], v.front(), v.back(), v.size(), qPrintable(each.trimmed()));
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "usage: bench_devtools_panel <address> [cycles]\n");
        return 2;
    }
    const int cycles = a.size() > 2 ? a.at(2).toInt() : 3;
    {
        // Declared first in this block, the profile is destroyed last, after the channel, the
        // browser and the tools that use it, and all of them go while app still exists.
        QWebEngineProfile profile;
        browser::DevToolsChannel channel(&profile);
        QMainWindow window;
        window.resize(1180, 711);
        auto *splitter = new QSplitter(&window);
        auto *host = new QWidget(splitter);
        host->setLayout(new QVBoxLayout);
        host->layout()->setContentsMargins(0, 0, 0, 0);
        splitter->addWidget(host);
        window.setCentralWidget(splitter);
        browser::Browser browser(&profile);
        tools::Host parts;
        parts.browser = &browser;
        parts.channel = &channel;
        parts.window = &window;
        parts.splitter = splitter;
        parts.downloadsAllowed = [] { return true; };
        parts.toggleDownloads = [] {};
        tools::BrowserTools tools(parts);
        window.show();
        browser.createBrowser(host, QUrl(a.at(1)));
        bool loaded = false;
        QObject::connect(browser.mainPage(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        waitFor([&] { return loaded; }, 30000);
        // The program's own channel is attached to the page, as in the program.
        bool attached = false;
        channel.execute(browser.mainPage(), QStringLiteral("Runtime.evaluate"),
                        {{QStringLiteral("expression"), QStringLiteral("1")}}, &app,
                        [&](const browser::DevToolsReply &) { attached = true; });
        waitFor([&] { return attached; }, 30000);
        settle(5000);
        // The baseline is a single reading, taken with the page loaded and the channel already in
        // use, so that neither counts towards the panel's cost.
        std::vector<double> closedBefore{treePssMiB()}, open, closedAfter;
        for (int i = 0; i < cycles; ++i) {
            tools.panel()->open();
            // The view is asked for after every open(), not kept from the cycle before.
            auto *view = qobject_cast<QWebEngineView *>(tools.panel()->view());
            bool frontend = false;
            QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool) { frontend = true; });
            waitFor([&] { return frontend; }, 30000);
            settle(5000);
            open.push_back(treePssMiB());
            tools.panel()->close();
            // The same wait as after opening, so both readings are taken equally long after the
            // change; a helper process that has ended by then is no longer in the tree and adds
            // nothing.
            settle(5000);
            closedAfter.push_back(treePssMiB());
        }
        report("closed", closedBefore);
        report("open", open);
        report("closed again", closedAfter);
        std::printf("open - closed: %+.1f MiB; closed again - closed: %+.1f MiB (medians)\n",
                    open[open.size() / 2] - closedBefore.front(),
                    closedAfter[closedAfter.size() / 2] - closedBefore.front());
        window.hide();
        browser.closeAllBrowsers();
        // Lets events from the closing be handled while the browser, channel and profile still
        // exist.
        settle(500);
    }
    return 0;
}
