// What the page tools cost and what the engine does with cookies. "capture on|off <address>": the
// header capture keeps the Network domain on for the main page; the page's load time (20 reloads) and the
// PSS of the process tree with it on and off. "cookies <address>": how long after a page sets a
// persistent cookie it appears in the profile's cookie database, read by another process (python3's
// sqlite3), left to the engine and with "Flush cookies". Needs an X display and a page address. Prints figures; asserts
// nothing.
#include "BenchSupport.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "tools/network/CookieFlush.h"
#include "tools/page/HeaderCapture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using bench::treePssMiB;
using bench::waitFor;

namespace {

// The script opens the database with mode=ro, so asking never creates it. A missing file or table
// raises an exception and prints 0, which reads as "not there yet"; so does a python3 that fails
// to start or needs more than 10 s. The count must be exactly 1, so the caller gives each round a
// cookie name of its own.
bool cookieOnDisk(const QString &database, const QString &name)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys\n"
                                 "try:\n"
                                 "  c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                                 "  print(c.execute('select count(*) from cookies where name = ?', (sys.argv[2],))"
                                 ".fetchone()[0])\n"
                                 "except Exception:\n"
                                 "  print(0)\n"),
                  database, name});
    return python.waitForFinished(10000) && python.readAllStandardOutput().trimmed() == "1";
}

} // namespace

int main(int argc, char *argv[])
{
    // prepareProcess has to come before the QApplication, and so does the shared OpenGL contexts
    // attribute. The count handed to Qt leaves out the last element of the vector. QApplication
    // keeps a reference to qtArgc and the argument array, so both must live as long as app.
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    const QStringList a = QCoreApplication::arguments();
    const bool cookies = a.size() >= 3 && a.at(1) == QLatin1String("cookies");
    // "cookies" needs three arguments with the program's name, "capture" four: "capture on"
    // without an address has three and ends in the usage line.
    if (a.size() < 3 || (!cookies && (a.at(1) != QLatin1String("capture") || a.size() < 4))) {
        std::fprintf(stderr, "usage: bench_page_tools capture on|off <address> | cookies <address>\n");
        return 2;
    }
    const QUrl address(a.last());
    // The order of these declarations matters, since they are destroyed in reverse: the view takes
    // its page along first, then the profile goes, and last the directory that holds the profile's
    // files. A page must not outlive its profile.
    QTemporaryDir dir;
    QWebEngineProfile profile(QStringLiteral("bench"));
    profile.setPersistentStoragePath(dir.filePath(QStringLiteral("profile")));
    profile.setCachePath(dir.filePath(QStringLiteral("cache")));
    profile.setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    QWebEngineView view;
    auto *page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.resize(1180, 711);
    view.show();
    browser::DevToolsChannel channel(&profile);
    bool loaded = false;
    // Set by every finished load, successful or not, so a failed load ends the wait too. Whoever
    // starts another load must clear the flag first.
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });

    if (cookies) {
        page->load(address);
        waitFor([&] { return loaded; }, 30000);
        const QString database = dir.filePath(QStringLiteral("profile/Cookies"));
        std::vector<double> seconds;
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("bench_cookie_%1").arg(i);
            bool set = false;
            // The callback runs once the script has been evaluated, so the clock below starts with
            // the cookie already set by the page. The closing 1 is merely the script's result.
            page->runJavaScript(QStringLiteral("document.cookie = '%1=1; max-age=3600; path=/'; 1").arg(name),
                                [&](const QVariant &) { set = true; });
            waitFor([&] { return set; }, 10000);
            QElapsedTimer clock;
            clock.start();
            // Each poll starts a python3 process and then runs the event loop for 250 ms, so the
            // figure is no finer than those two together. The wait ends after 120 s.
            while (!cookieOnDisk(database, name) && clock.elapsed() < 120000)
                waitFor([] { return false; }, 250);
            seconds.push_back(double(clock.elapsed()) / 1000);
            std::printf("cookie %d on disk after %6.1f s (the engine alone)\n", i, seconds.back());
            std::fflush(stdout);
        }
        // The same with "Flush cookies" right after the page set its cookie.
        tools::CookieFlush flush(&profile);
        std::vector<double> flushed;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("bench_flushed_%1").arg(i);
            bool set = false;
            page->runJavaScript(QStringLiteral("document.cookie = '%1=1; max-age=3600; path=/'; 1").arg(name),
                                [&](const QVariant &) { set = true; });
            waitFor([&] { return set; }, 10000);
            // This pause lies before the clock's start and is not part of the figure.
            waitFor([] { return false; }, 200);
            // Empty until the flush answers, which tells "no answer yet" from an answer of false.
            // After 20 s without an answer the line below prints "failed", as it does for false.
            std::optional<bool> ok;
            QElapsedTimer clock;
            clock.start();
            flush.flush([&](bool done) { ok = done; });
            waitFor([&] { return ok.has_value(); }, 20000);
            // The time is taken before cookieOnDisk runs, so starting python3 does not count
            // towards the flush.
            flushed.push_back(double(clock.nsecsElapsed()) / 1e6);
            std::printf("flush %d: %s after %7.1f ms, cookie on disk: %s\n", i, ok.value_or(false) ? "done" : "failed",
                        flushed.back(), cookieOnDisk(database, name) ? "yes" : "no");
        }
        bench::reportMs("flush cookies until on disk", flushed);
        return 0;
    }

    const bool capture = a.at(2) == QLatin1String("on");
    // Declared after the channel it is given, so it is destroyed before it. It stays empty in the
    // "off" run, which the last line of output tests.
    std::unique_ptr<tools::HeaderCapture> headers;
    if (capture) {
        headers = std::make_unique<tools::HeaderCapture>(&channel);
        headers->attach(page);
    } else {
        // The channel is there in both runs, attached to the page.
        bool ready = false;
        // A harmless command whose reply is awaited, so that attaching is over before the first
        // load is timed. The content of the reply is not looked at.
        channel.execute(page, QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), QStringLiteral("1")}},
                        &app, [&](const browser::DevToolsReply &) { ready = true; });
        waitFor([&] { return ready; }, 30000);
    }
    std::vector<double> loads;
    QElapsedTimer clock;
    // 21 loads give 20 figures, as round 0 is left out. The flag is cleared before load(),
    // otherwise the previous round's true would end the wait at once.
    for (int i = 0; i < 21; ++i) {
        loaded = false;
        clock.start();
        page->load(address);
        waitFor([&] { return loaded; }, 30000);
        if (i > 0) loads.push_back(double(clock.nsecsElapsed()) / 1e6); // the first fills the caches
    }
    // Five seconds in the event loop let the page and the engine's processes settle before their
    // memory is summed up.
    waitFor([] { return false; }, 5000);
    int processes = 0;
    const double pss = treePssMiB(&processes);
    char name[64];
    std::snprintf(name, sizeof name, "home page load, capture %s", capture ? "on" : "off");
    bench::reportMs(name, loads);
    std::printf("PSS of the tree, capture %-3s         %7.1f MiB (%d processes)\n", capture ? "on" : "off", pss,
                processes);
    // A check on the "on" run: a size of 0 would mean that the figures above were taken without
    // any response headers captured. The cast matches the size to %lld.
    if (headers) std::printf("  last response headers captured: %lld\n", qlonglong(headers->responseHeaders().size()));
    return 0;
}
