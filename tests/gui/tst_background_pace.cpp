// A page keeps its pace while its window is hidden in the tray: timers of the page and of its frames
// run as often as in front, also once the engine's grace period for intensive throttling (five
// minutes, shortened to one second by this test's own switch) is over.
#include "WebEngineTest.h"

#include "browser/Runtime.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// A chain of 40 ms timeouts, as a help-desk page polls: nested this deep, they are what the engine
// throttles hardest.
const QByteArray PaceScript = R"(<script>
  window.ticks = 0;
  (function tick() { window.ticks++; setTimeout(tick, 40); })();
  document.addEventListener('visibilitychange', () => { if (document.hidden) window.hiddenAt = performance.now(); });
</script>)";

} // namespace

class TestBackgroundPace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hiddenPageKeepsItsTimers();

private:
    QVariant evaluate(QWebEnginePage *page, const QString &script)
    {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000)) qWarning("no answer from the page");
        return result;
    }
};

void TestBackgroundPace::hiddenPageKeepsItsTimers()
{
    TestPageServer server;
    server.pages.insert("/pace", "<!doctype html><iframe src=\"/pace-frame\"></iframe>" + PaceScript);
    server.pages.insert("/pace-frame", "<!doctype html>" + PaceScript +
                                           "<script>setInterval(() => { parent.frameTicks = window.ticks; }, 0);"
                                           "</script>");
    browser::Runtime runtime;
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QWebEngineView(&window);
    auto *page = new QWebEnginePage(runtime.profile(), view);
    view->setPage(page);
    layout->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->load(server.url("/pace"));
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.frameTicks || 0")).toInt() > 5, 10000);

    window.hide();
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("document.visibilityState")).toString(),
                              QStringLiteral("hidden"), 10000);
    // Past the shortened grace period (two seconds hidden by the page's own clock), then three seconds
    // of that clock: 75 ticks at full pace, 3 at the engine's pace for hidden pages, at most 1 under
    // intensive throttling.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("performance.now() - window.hiddenAt >= 2000")).toBool(),
                             20000);
    const QVariantList start =
        evaluate(page, QStringLiteral("[performance.now(), window.ticks, window.frameTicks]")).toList();
    QCOMPARE(start.size(), 3);
    const QString measured = QStringLiteral("performance.now() - %1 >= 3000").arg(start.at(0).toDouble(), 0, 'f', 3);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, measured).toBool(), 20000);
    const int pageTicks = evaluate(page, QStringLiteral("window.ticks")).toInt() - start.at(1).toInt();
    const int frameTicks = evaluate(page, QStringLiteral("window.frameTicks")).toInt() - start.at(2).toInt();
    qInfo("hidden for 3 s: %d ticks of the page, %d of its frame (75 at full pace)", pageTicks, frameTicks);
    QVERIFY2(pageTicks >= 30, qPrintable(QString::number(pageTicks)));
    QVERIFY2(frameTicks >= 30, qPrintable(QString::number(frameTicks)));
}

int main(int argc, char *argv[])
{
    // The engine's intensive throttling after one second hidden instead of five minutes; the program's
    // own switches, which come after, must keep it off.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                              " --enable-features=IntensiveWakeUpThrottling:grace_period_seconds/1");
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    TestBackgroundPace test;
    return QTest::qExec(&test, qtArgc, args.data());
}

#include "tst_background_pace.moc"
