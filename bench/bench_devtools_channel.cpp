// The DevTools channel's cost: memory of the whole process tree with and without it (run once with
// "with" and once with "without"), and the round-trip time of a small command. Needs an X display
// and a page address. Prints figures; asserts nothing.
#include "BenchSupport.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

using bench::treePssMiB;
using bench::waitFor;

// Loads the given page, and in a "with" run opens the channel and times 500 commands, each sent
// once the wait for the one before is over. Both kinds of run then idle for ten seconds before the
// memory is read, with the channel still alive where there is one, so its cost shows when two runs
// are compared.
int main(int argc, char *argv[])
{
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    // The vector's last entry is not counted as an argument. QApplication keeps a reference to
    // qtArgc and uses the data of args, so both must outlive app.
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 3) {
        std::fprintf(stderr, "usage: bench_devtools_channel with|without <address>\n");
        return 2;
    }
    const bool with = a.at(1) == QLatin1String("with");
    QWebEngineProfile profile;
    QWebEngineView view;
    auto *page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.resize(1180, 711);
    view.show();
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page->load(QUrl(a.at(2)));
    waitFor([&] { return loaded; }, 30000);

    std::unique_ptr<browser::DevToolsChannel> channel;
    std::vector<double> rtt;
    if (with) {
        channel = std::make_unique<browser::DevToolsChannel>(&profile);
        // The first command is not timed, so whatever the first exchange costs extra stays out of
        // the round trips.
        bool first = false;
        channel->execute(page, QStringLiteral("Browser.getVersion"), {}, &app,
                         [&](const browser::DevToolsReply &) { first = true; });
        waitFor([&] { return first; }, 30000);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 500; ++i) {
            bool done = false;
            const qint64 t0 = clock.nsecsElapsed();
            channel->execute(page, QStringLiteral("Runtime.evaluate"),
                             {{QStringLiteral("expression"), QStringLiteral("1")}}, &app,
                             [&](const browser::DevToolsReply &) { done = true; });
            // A command without a reply after 5 s adds no figure, so n can be below 500.
            if (waitFor([&] { return done; }, 5000)) rtt.push_back(double(clock.nsecsElapsed() - t0) / 1e6);
        }
    }
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    int processes = 0;
    const double pss = treePssMiB(&processes);
    std::printf("%-7s channel: PSS of the process tree after 10 s %.1f MiB (%d processes)\n", with ? "with" : "without",
                pss, processes);
    if (!rtt.empty()) {
        std::sort(rtt.begin(), rtt.end());
        // Nearest rank: with 500 figures, p = 0.9 gives 0.9 * 499 + 0.5 = 449.6, so index 449, the
        // 450th smallest.
        const auto at = [&](double p) {
            return rtt[std::min(rtt.size() - 1, size_t(p * double(rtt.size() - 1) + 0.5))];
        };
        std::printf("Runtime.evaluate round trip: median %.2f ms, p10 %.2f, p90 %.2f, p99 %.2f (n=%zu)\n", at(0.5),
                    at(0.1), at(0.9), at(0.99), rtt.size());
    }
    // A page must be deleted before its profile; the channel that served it goes first.
    channel.reset();
    view.setPage(nullptr);
    delete page;
    return 0;
}
