// A page keeps its pace while its window is hidden in the tray: timers of the page and of its frames
// run as often as in front, also once the engine's grace period for intensive throttling (five
// minutes, shortened to one second by this test's own switch) is over.
#include "WebEngineTest.h"

#include "browser/Runtime.h"

#include <QElapsedTimer>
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
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 10000)
            QTest::qWait(10);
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
    // Past the shortened grace period, then three seconds: 75 ticks at full pace, 3 at the engine's
    // pace for hidden pages, at most 1 under intensive throttling.
    QTest::qWait(2000);
    const int page0 = evaluate(page, QStringLiteral("window.ticks")).toInt();
    const int frame0 = evaluate(page, QStringLiteral("window.frameTicks")).toInt();
    QTest::qWait(3000);
    const int pageTicks = evaluate(page, QStringLiteral("window.ticks")).toInt() - page0;
    const int frameTicks = evaluate(page, QStringLiteral("window.frameTicks")).toInt() - frame0;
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
