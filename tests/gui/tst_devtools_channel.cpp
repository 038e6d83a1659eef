// The in-process DevTools-protocol channel against real pages on a local server: replies and errors,
// screenshots and snapshots, network events with the program's own headers, a visible DevTools
// panel beside it, `debugger;`, navigations, pages that go away, and no listening socket.
#include "WebEngineTest.h"
#include "browser/DevToolsChannel.h"
#include "browser/DevToolsTransport.h"
#include "browser/RequestInterceptor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <csignal>
#include <optional>

using browser::DevToolsChannel;
using browser::DevToolsReply;

namespace {

class ConsolePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList lines;

protected:
    // The lines are stored bare and in order of arrival, so a test can check both that a line came
    // and what came directly before it.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &m, int, const QString &) override
    {
        lines.append(m);
    }
};

// Sends one command and keeps the event loop turning until its reply is in, so that the tests read
// as straight code. The optional returned holds a value on every path, which is why callers
// dereference it without a check. A null page addresses the browser itself and not a page.
std::optional<DevToolsReply> run(DevToolsChannel &channel, QWebEnginePage *page, const QString &method,
                                 const QJsonObject &params = {}, int timeoutMs = 15000)
{
    // The slot for the reply is shared with the callback, because the callback's context is the
    // channel, which outlives this call: an answer that comes after the wait has ended still
    // writes to memory that exists.
    auto reply = std::make_shared<std::optional<DevToolsReply>>();
    channel.execute(
        page, method, params, &channel, [reply](const DevToolsReply &r) { *reply = r; }, timeoutMs);
    // The wait runs 5 seconds longer than the channel's own limit, so a command that times out is
    // reported by the channel's error and not by this function giving up first. With a limit of
    // 800 ms the wait is up to 5800 ms.
    if (!QTest::qWaitFor([&] { return reply->has_value(); }, timeoutMs + 5000)) {
        DevToolsReply none;
        none.errorMessage = QStringLiteral("no answer at all");
        return none;
    }
    return *reply;
}

// Loads a page and waits for the end, true only if the engine calls the load a success. The spy
// exists before the load starts, so the signal cannot be missed, and a wait that times out returns
// before the list of signals, then empty, is read.
bool load(QWebEnginePage *page, const QUrl &url)
{
    QSignalSpy spy(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return spy.wait(20000) && spy.first().first().toBool();
}

// Whether the DevTools frontend in panel shows an element of the inspected document (its tree lies in
// shadow roots).
bool panelShowsDocument(QWebEnginePage *panel)
{
    // As in run(), the result is shared with the callback, since the script's answer may come
    // after the five seconds below have passed and this function has returned.
    auto shown = std::make_shared<std::optional<bool>>();
    panel->runJavaScript(
        QStringLiteral("(() => { const has = (root) => !!root.querySelector('.webkit-html-tag-name') ||"
                       " [...root.querySelectorAll('*')].some((e) => e.shadowRoot && has(e.shadowRoot));"
                       " return has(document); })()"),
        [shown](const QVariant &v) { *shown = v.toBool(); });
    // No answer in time counts as not shown. The caller asks again until the answer is true, so a
    // single false is no failure: the frontend builds its tree some time after its own load has
    // finished.
    return QTest::qWaitFor([&] { return shown->has_value(); }, 5000) && shown->value_or(false);
}

// Inodes of the sockets that the processes in pids hold open.
QSet<QString> socketInodes(const QList<qint64> &pids)
{
    // A set, because related processes can hold the same socket open through inherited or passed
    // descriptors. A process that has ended, or whose descriptors may not be read, adds nothing.
    QSet<QString> inodes;
    for (qint64 pid : pids) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // The entries are links whose targets, such as socket:[12345], are no paths in the file
        // system. Qt lists such dangling links only with QDir::System; without that flag the
        // sockets would be left out and the search for listeners would find nothing.
        for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
            // Qt makes the target absolute, so it reads like /proc/77/fd/socket:[12345]; hence the
            // search inside the string and not at its start. The part after the bracket is
            // "12345]", and dropping the last character leaves the inode 12345.
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target.contains(QLatin1String("socket:[")))
                inodes.insert(target.section(QLatin1Char('['), 1).chopped(1));
        }
    }
    return inodes;
}

// Collects this process and its descendants from /proc, level by level, with this process first.
// It is a snapshot: a process that starts or ends during the walk may be missing or already gone,
// so users of the list have to cope with files that no longer open.
QList<qint64> processTree()
{
    QList<qint64> tree{QCoreApplication::applicationPid()};
    // The list grows while it is walked: children found for one entry are appended and get their
    // own turn later. That needs an index and a size read anew each round; iterators would not
    // survive the appending.
    for (int i = 0; i < tree.size(); ++i)
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            // /proc also holds directories that are no processes, such as /proc/net; only names
            // that are numbers go on.
            if (!ok) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // A process can end between the listing and this point, and is then passed over.
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            // The parent's pid is the second field after the command name. From "812 (my (x) app)
            // S 640 ..." the text after the last parenthesis and a space is "S 640 ...", and its
            // field 1 is 640. The last parenthesis counts because the name itself may hold spaces
            // and parentheses.
            if (text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == tree.at(i) &&
                !tree.contains(pid))
                tree.append(pid);
        }
    return tree;
}

} // namespace

// The test functions share one server, one profile and one channel, while each makes its own pages
// and subscriber contexts. Whatever a function changes on the channel itself, such as the
// permission for the Network domain, has to be put back for those that follow.
class TestDevToolsChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Has to stay the first test function: Qt Test runs them in the order of their declaration,
    // and this one expects a channel that is not ready yet.
    void repliesAndErrors();
    void screenshotAndSnapshot();
    void networkEventsCarryTheProgramsHeaders();
    void networkDomainHeldBack();
    void eventsNobodyWantsStayInTheEngine();
    void visibleDevToolsPanelBeside();
    void debuggerStatementDoesNotPause();
    void survivesNavigation();
    void goneAndSilentAnswerWithErrors();
    void repliesOnlyFromTheEventLoopToALiveContext();
    void opensNoListeningSocket();
    void comesBackAfterItsRenderersDie();

private:
    TestPageServer m_server;
    QWebEngineProfile *m_profile = nullptr;
    browser::RequestInterceptor *m_interceptor = nullptr;
    DevToolsChannel *m_channel = nullptr;
};

void TestDevToolsChannel::initTestCase()
{
    m_server.pages["/"] = "<html><head><title>Kanal</title></head><body><h1>channel-check-text</h1></body></html>";
    m_server.pages["/other"] = "<html><body><p>second document</p></body></html>";
    // The script runs off a timer, and its second line is reached only if the statement between
    // the two did not stop it.
    m_server.pages["/debugger"] =
        "<html><body><script>setTimeout(function () { console.log('before'); debugger; console.log('after'); }, 300);"
        "</script></body></html>";
    // Sent with the server's responses, to be found again in the Network events of the protocol.
    m_server.extraHeaders = "X-Served-By: velmora-test\r\n";
    // A profile made without a storage name is off the record, so cookies and cache stay in memory
    // and no run sees what an earlier one left.
    m_profile = new QWebEngineProfile(this);
    m_interceptor = new browser::RequestInterceptor(m_profile);
    // A header that no page asks for: if it turns up among the headers on the wire, the
    // interceptor's change is visible to the protocol too.
    m_interceptor->setExtraHeader("X-Velmora-Probe", "yes");
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_channel = new DevToolsChannel(m_profile, this);
}

void TestDevToolsChannel::cleanupTestCase()
{
    // The channel and the profile are both children of this object. Deleting the channel here ends
    // it while the profile it was built on still exists, whatever the order in which the children
    // are destroyed later.
    delete m_channel;
}

void TestDevToolsChannel::repliesAndErrors()
{
    // Sent at once: the channel is not ready yet, the command waits for it.
    QVERIFY(!m_channel->isReady());
    const auto version = run(*m_channel, nullptr, QStringLiteral("Browser.getVersion"));
    QVERIFY2(version->ok, qPrintable(version->errorMessage));
    for (const char *key : {"protocolVersion", "product", "revision", "userAgent", "jsVersion"})
        QVERIFY2(version->result.contains(QLatin1String(key)), key);
    QVERIFY(version->result.value(QStringLiteral("userAgent")).toString().contains(QLatin1String("Chrome/")));

    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/")));
    const auto onPage = run(*m_channel, &page, QStringLiteral("Browser.getVersion"));
    QVERIFY(onPage->ok);
    // The same question put to the page and to the browser has to give the same answer, which
    // shows that browser-wide commands also work through a page's session.
    QCOMPARE(onPage->result.value(QStringLiteral("userAgent")), version->result.value(QStringLiteral("userAgent")));

    const auto unknown = run(*m_channel, &page, QStringLiteral("Velmora.nothing"));
    QVERIFY(!unknown->ok);
    // The JSON-RPC code for a method that does not exist. The engine's own code and message have
    // to come through to the caller unchanged.
    QCOMPARE(unknown->errorCode, -32601);
    QVERIFY2(unknown->errorMessage.contains(QLatin1String("Velmora.nothing")), qPrintable(unknown->errorMessage));
}

void TestDevToolsChannel::screenshotAndSnapshot()
{
    QWebEngineView view;
    auto *page = new QWebEnginePage(m_profile, &view);
    view.setPage(page);
    view.resize(640, 480);
    view.show();
    // The capture is of a view on screen, so the test goes on only once the window system has
    // exposed it.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(load(page, m_server.url("/")));

    const auto shot = run(*m_channel, page, QStringLiteral("Page.captureScreenshot"),
                          {{QStringLiteral("format"), QStringLiteral("png")}});
    QVERIFY2(shot->ok, qPrintable(shot->errorMessage));
    // Binary results travel as base64 text inside the JSON reply.
    const QByteArray png = QByteArray::fromBase64(shot->result.value(QStringLiteral("data")).toString().toLatin1());
    QVERIFY(png.startsWith("\x89PNG"));
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    // The view is measured in device-independent pixels and the picture in physical ones. At a
    // ratio of 2, 640 by 480 has to come out as 1280 by 960.
    QCOMPARE(image.size(), view.size() * view.devicePixelRatio());

    const auto mhtml = run(*m_channel, page, QStringLiteral("Page.captureSnapshot"),
                           {{QStringLiteral("format"), QStringLiteral("mhtml")}});
    QVERIFY2(mhtml->ok, qPrintable(mhtml->errorMessage));
    // A snapshot in MHTML is text and not base64, so its MIME header and the words of the page can
    // be looked for directly.
    const QString data = mhtml->result.value(QStringLiteral("data")).toString();
    QVERIFY(data.contains(QLatin1String("MIME-Version")));
    QVERIFY(data.contains(QLatin1String("channel-check-text")));
}

void TestDevToolsChannel::networkEventsCarryTheProgramsHeaders()
{
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/other")));
    QList<QPair<QString, QJsonObject>> events;
    // Declared after the list it fills, so it is destroyed first; the subscription, whose callback
    // writes to that list, ends with it.
    QObject context;
    m_channel->subscribe(&page, &context, [&](const QString &method, const QJsonObject &params) {
        if (method.startsWith(QLatin1String("Network."))) events.append({method, params});
    });
    // Enabled only after the subscription is in place, so that no event of the load that follows
    // can slip by.
    QVERIFY(run(*m_channel, &page, QStringLiteral("Network.enable"))->ok);
    QVERIFY(load(&page, m_server.url("/?network")));

    // Gives the parameters of the first event of that name, or an empty object while there is
    // none; the waits below take the empty object as not yet.
    const auto find = [&](const char *method) -> QJsonObject {
        for (const auto &[m, p] : events)
            if (m == QLatin1String(method)) return p;
        return {};
    };
    // The extra-info event, with the headers as really sent, is reported apart from the request
    // itself and in no fixed order to the other events, so each kind gets a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!find("Network.requestWillBeSentExtraInfo").isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!find("Network.responseReceived").isEmpty(), 10000);
    QJsonObject sent;
    // The query marks this load's request, since the page may fetch other things as well, such as
    // an icon.
    for (const auto &[m, p] : events)
        if (m == QLatin1String("Network.requestWillBeSent") && p.value(QStringLiteral("request"))
                                                                   .toObject()
                                                                   .value(QStringLiteral("url"))
                                                                   .toString()
                                                                   .endsWith(QLatin1String("/?network")))
            sent = p;
    // Also stops the test if no request matched: the type would be empty, and the search by
    // request id below would have nothing to go by.
    QCOMPARE(sent.value(QStringLiteral("type")).toString(), QStringLiteral("Document"));
    // The wire headers, with the one the program's interceptor adds.
    QJsonObject wire;
    // The extra-info event is tied to its request by the request id alone, so the id found above
    // picks the right one.
    for (const auto &[m, p] : events)
        if (m == QLatin1String("Network.requestWillBeSentExtraInfo") &&
            p.value(QStringLiteral("requestId")) == sent.value(QStringLiteral("requestId")))
            wire = p.value(QStringLiteral("headers")).toObject();
    QCOMPARE(wire.value(QStringLiteral("X-Velmora-Probe")).toString(), QStringLiteral("yes"));
    const QJsonObject response = find("Network.responseReceived").value(QStringLiteral("response")).toObject();
    QCOMPARE(response.value(QStringLiteral("status")).toInt(), 200);
    QCOMPARE(response.value(QStringLiteral("headers")).toObject().value(QStringLiteral("X-Served-By")).toString(),
             QStringLiteral("velmora-test"));
}

void TestDevToolsChannel::networkDomainHeldBack()
{
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/other")));
    int responses = 0;
    QObject context;
    DevToolsChannel::Subscription wants;
    wants.methods = {QStringLiteral("Network.responseReceived")};
    // In order with the replies, so that a reply after a load comes after that load's events.
    wants.immediate = true;
    m_channel->subscribe(
        &page, &context,
        [&](const QString &, const QString &method, const QJsonObject &) {
            if (method == QLatin1String("Network.responseReceived")) ++responses;
        },
        wants);
    // Held back: the command waits, and the page's loads are not reported, while the page's other domains answer.
    m_channel->setNetworkDomainAllowed(false);
    // Stays empty as long as the command has no reply of either kind, so it tells waiting from
    // failing.
    std::optional<DevToolsReply> enabled;
    m_channel->execute(&page, QStringLiteral("Network.enable"), {}, &context,
                       [&](const DevToolsReply &reply) { enabled = reply; });
    QVERIFY(load(&page, m_server.url("/?held")));
    // Serves as a fence: events are delivered in order with replies here, so once this one is in,
    // an event of the load before it would have been counted.
    QVERIFY(run(*m_channel, &page, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("1")}})
                ->ok);
    QVERIFY(!enabled);
    QCOMPARE(responses, 0);

    // Allowed: the command goes, with its reply, and loads are reported.
    m_channel->setNetworkDomainAllowed(true);
    // This is the command sent once, before the load above; it is not sent again, so a reply now
    // shows that it was kept.
    QTRY_VERIFY(enabled);
    QVERIFY(enabled->ok);
    QVERIFY(load(&page, m_server.url("/?allowed")));
    QTRY_VERIFY(responses > 0);

    // Held back again: the domain goes off in the page's session.
    m_channel->setNetworkDomainAllowed(false);
    // Waits for a round trip before the count is taken, so that late events of the previous load
    // still fall into the old count and not into the one that has to stand still.
    QVERIFY(run(*m_channel, &page, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("1")}})
                ->ok);
    const int before = responses;
    QVERIFY(load(&page, m_server.url("/?off")));
    QVERIFY(run(*m_channel, &page, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("1")}})
                ->ok);
    QCOMPARE(responses, before);
    // The channel is shared with the test functions that follow, and they rely on the Network
    // domain.
    m_channel->setNetworkDomainAllowed(true);
}

void TestDevToolsChannel::eventsNobodyWantsStayInTheEngine()
{
    // What crosses from the engine to the program, whoever it is for.
    auto *transport = m_channel->findChild<browser::DevToolsTransport *>();
    QVERIFY(transport);
    QStringList crossed;
    // Notes the method of every message from the engine. Replies carry no method and leave empty
    // strings, which do no harm to the searches below.
    const QMetaObject::Connection watch =
        connect(transport, &browser::DevToolsTransport::messageReceived, this,
                [&](const QJsonObject &m) { crossed.append(m.value(QStringLiteral("method")).toString()); });
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/other")));
    auto picky = std::make_unique<QObject>();
    QStringList received;
    m_channel->subscribe(&page, picky.get(),
                         [&](const QString &method, const QJsonObject &) { received.append(method); },
                         {QStringLiteral("Network.loadingFinished")});
    QVERIFY(run(*m_channel, &page, QStringLiteral("Network.enable"), {{QStringLiteral("maxTotalBufferSize"), 0}})->ok);

    QVERIFY(load(&page, m_server.url("/?picky")));
    // For one request this event comes after the other two, so once it is here they would already
    // have crossed if the engine had sent them.
    QTRY_VERIFY(received.contains(QStringLiteral("Network.loadingFinished")));
    QVERIFY2(!crossed.contains(QStringLiteral("Network.requestWillBeSent")), qPrintable(crossed.join(u' ')));
    QVERIFY2(!crossed.contains(QStringLiteral("Network.responseReceived")), qPrintable(crossed.join(u' ')));
    QVERIFY(std::all_of(received.cbegin(), received.cend(),
                        [](const QString &m) { return m == QLatin1String("Network.loadingFinished"); }));

    // A subscriber that names no events gets them all, and only for as long as it lives.
    {
        QObject all;
        QStringList everything;
        m_channel->subscribe(&page, &all,
                             [&](const QString &method, const QJsonObject &) { everything.append(method); });
        QVERIFY(load(&page, m_server.url("/?all")));
        QTRY_VERIFY(everything.contains(QStringLiteral("Network.requestWillBeSent")));
        QVERIFY(everything.contains(QStringLiteral("Network.responseReceived")));
    }
    // Gives work queued when the subscriber went a turn before the records are cleared and the
    // next load starts.
    QCoreApplication::processEvents();
    crossed.clear();
    received.clear();
    // With the greedy subscriber gone, only the picky one is left, and the engine has to hold back
    // the other events again.
    QVERIFY(load(&page, m_server.url("/?picky-again")));
    QTRY_VERIFY(received.contains(QStringLiteral("Network.loadingFinished")));
    QVERIFY2(!crossed.contains(QStringLiteral("Network.requestWillBeSent")), qPrintable(crossed.join(u' ')));
    // The connection's context is the test object, which outlives this function, while the
    // callback writes to a local list. It has to be cut before that list goes.
    disconnect(watch);
}

void TestDevToolsChannel::visibleDevToolsPanelBeside()
{
    QWebEngineView view;
    auto *page = new QWebEnginePage(m_profile, &view);
    view.setPage(page);
    view.show();
    QVERIFY(load(page, m_server.url("/")));
    // Attaches the channel to the page before the panel opens, so that the panel has to come up
    // beside a session that already exists.
    QVERIFY(run(*m_channel, page, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("1+1")}})
                ->ok);

    QWebEngineView panel;
    panel.resize(600, 400);
    page->setDevToolsPage(panel.page());
    panel.show();
    QSignalSpy panelLoaded(panel.page(), &QWebEnginePage::loadFinished);
    QVERIFY(panelLoaded.wait(20000));
    // The panel's own protocol session is up once its element tree shows the page's document.
    QTRY_VERIFY_WITH_TIMEOUT(panelShowsDocument(panel.page()), 20000);
    const auto sum =
        run(*m_channel, page, QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), QStringLiteral("20+22")}, {QStringLiteral("returnByValue"), true}});
    QVERIFY2(sum->ok, qPrintable(sum->errorMessage));
    // The reply nests the protocol's remote object under "result", and the number lies in its
    // "value".
    QCOMPARE(sum->result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toInt(), 42);
    QVERIFY(run(*m_channel, page, QStringLiteral("Browser.getVersion"))->ok);
    // The panel is declared after the view and so destroyed before it; the inspected page lets go
    // of the panel's page first.
    page->setDevToolsPage(nullptr);
}

void TestDevToolsChannel::debuggerStatementDoesNotPause()
{
    ConsolePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/other")));
    QVERIFY(run(*m_channel, &page, QStringLiteral("Page.enable"))->ok); // the channel is attached to the page
    QVERIFY(load(&page, m_server.url("/debugger")));
    QTRY_VERIFY_WITH_TIMEOUT(page.lines.contains(QStringLiteral("after")), 10000);
    // The lines have to be neighbours: with "before" at index 0, "after" has to be at 1.
    QCOMPARE(page.lines.indexOf(QStringLiteral("before")) + 1, page.lines.indexOf(QStringLiteral("after")));
}

void TestDevToolsChannel::survivesNavigation()
{
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/")));
    // Asks the document itself where it is, so the answer shows that the command ran in the
    // current document and not in the one before. For the address with a query below it gives
    // "/?x".
    const QJsonObject where{{QStringLiteral("expression"), QStringLiteral("location.pathname + location.search")},
                            {QStringLiteral("returnByValue"), true}};
    QCOMPARE(run(*m_channel, &page, QStringLiteral("Runtime.evaluate"), where)
                 ->result.value(QStringLiteral("result"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toString(),
             QStringLiteral("/"));
    QVERIFY(load(&page, m_server.url("/other")));
    QCOMPARE(run(*m_channel, &page, QStringLiteral("Runtime.evaluate"), where)
                 ->result.value(QStringLiteral("result"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toString(),
             QStringLiteral("/other"));
    // Another site (another renderer process) and a reload.
    QVERIFY(load(&page, QUrl(QStringLiteral("http://localhost:%1/?x").arg(m_server.serverPort()))));
    page.triggerAction(QWebEnginePage::Reload);
    QSignalSpy reloaded(&page, &QWebEnginePage::loadFinished);
    QVERIFY(reloaded.wait(20000));
    QCOMPARE(run(*m_channel, &page, QStringLiteral("Runtime.evaluate"), where)
                 ->result.value(QStringLiteral("result"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toString(),
             QStringLiteral("/?x"));
}

void TestDevToolsChannel::goneAndSilentAnswerWithErrors()
{
    // A reply that never comes: a promise that never settles.
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/")));
    // The 800 ms are the channel's limit for this command, and run() waits well beyond it, so the
    // error that arrives is the channel's own.
    const auto silent = run(*m_channel, &page, QStringLiteral("Runtime.evaluate"),
                            {{QStringLiteral("expression"), QStringLiteral("new Promise(() => {})")},
                             {QStringLiteral("awaitPromise"), true}},
                            800);
    QVERIFY(!silent->ok);
    QCOMPARE(silent->errorCode, DevToolsChannel::ErrorTimeout);

    // A page that goes while its command is under way, and one that is gone before.
    auto *doomed = new QWebEnginePage(m_profile);
    QVERIFY(load(doomed, m_server.url("/")));
    std::optional<DevToolsReply> pending;
    m_channel->execute(doomed, QStringLiteral("Runtime.evaluate"),
                       {{QStringLiteral("expression"), QStringLiteral("new Promise(() => {})")},
                        {QStringLiteral("awaitPromise"), true}},
                       this, [&](const DevToolsReply &r) { pending = r; });
    // A command sent after it has been answered: the first one is under way in the page.
    QVERIFY(run(*m_channel, doomed, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("1")}})
                ->ok);
    // The unanswered command has to be open still when the page is deleted; otherwise the error
    // below could have another cause.
    QVERIFY(!pending);
    delete doomed;
    QTRY_VERIFY_WITH_TIMEOUT(pending.has_value(), 5000);
    QCOMPARE(pending->errorCode, DevToolsChannel::ErrorPageGone);
}

void TestDevToolsChannel::repliesOnlyFromTheEventLoopToALiveContext()
{
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/")));
    QVERIFY(run(*m_channel, &page, QStringLiteral("Page.enable"))->ok); // attached: replies can come fast

    // Every path answers later, never from inside the call: on a page, on the browser, and the
    // channel's own error for a page that is gone before the command.
    int answered = 0;
    QObject context;
    m_channel->execute(&page, QStringLiteral("Velmora.nothing"), {}, &context,
                       [&](const DevToolsReply &) { ++answered; });
    m_channel->execute(nullptr, QStringLiteral("Browser.getVersion"), {}, &context,
                       [&](const DevToolsReply &) { ++answered; });
    auto *gone = new QWebEnginePage(m_profile);
    m_channel->execute(gone, QStringLiteral("Page.enable"), {}, &context, [&](const DevToolsReply &) { ++answered; });
    delete gone;
    // No event loop has run since the first of the three commands, so any count above 0 would mean
    // a callback from inside a call.
    QCOMPARE(answered, 0);
    QTRY_COMPARE_WITH_TIMEOUT(answered, 3, 10000);

    // A context that goes before its reply gets no call.
    bool late = false;
    // Deleted right after the command is sent, while the promise still has its 200 ms to run, so
    // the reply finds no context left.
    auto *shortLived = new QObject;
    m_channel->execute(&page, QStringLiteral("Runtime.evaluate"),
                       {{QStringLiteral("expression"), QStringLiteral("new Promise(r => setTimeout(() => r(1), 200))")},
                        {QStringLiteral("awaitPromise"), true}},
                       shortLived, [&](const DevToolsReply &) { late = true; });
    delete shortLived;
    // A later command on the same page is answered, so the first one's reply has come and gone.
    const auto after =
        run(*m_channel, &page, QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), QStringLiteral("new Promise(r => setTimeout(() => r(2), 400))")},
             {QStringLiteral("awaitPromise"), true}});
    QVERIFY(after->ok);
    QVERIFY(!late);
}

void TestDevToolsChannel::opensNoListeningSocket()
{
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/")));
    QVERIFY(run(*m_channel, &page, QStringLiteral("Browser.getVersion"))->ok);
    // Taken after the channel has answered, so the processes and sockets it needs are already
    // there.
    const QList<qint64> pids = processTree();
    QVERIFY(pids.size() > 1); // the engine's helper processes
    QSet<QString> ours = socketInodes(pids);
    // The test's own page server is the one listening socket allowed here.
    QStringList listening;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first row holds the column titles. The empty piece after the last newline has a
        // single column and falls to the size check.
        for (const QByteArray &line : f.readAll().split('\n').mid(1)) {
            const QList<QByteArray> cols = line.simplified().split(' ');
            // Column 3 is the state, where 0A means listening, and column 9 is the inode. The
            // table covers the whole network namespace, so the inode is what ties a row to the
            // processes of this test.
            if (cols.size() > 9 && cols.at(3) == "0A" && ours.contains(QString::fromLatin1(cols.at(9)))) {
                // The local address is written in hex as address:port. From 0100007F:1F90 the port
                // is 0x1F90, which is 8080.
                const quint16 port = quint16(cols.at(1).split(':').value(1).toUInt(nullptr, 16));
                if (port != m_server.serverPort())
                    listening.append(QString::fromLatin1(table) + QLatin1Char(' ') + QString::number(port));
            }
        }
    }
    QFile unix_(QStringLiteral("/proc/net/unix"));
    QVERIFY(unix_.open(QIODevice::ReadOnly));
    for (const QByteArray &line : unix_.readAll().split('\n').mid(1)) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        // Flags 00010000: accepting connections.
        if (cols.size() > 6 && cols.at(3) == "00010000" && ours.contains(QString::fromLatin1(cols.at(6))))
            listening.append(QStringLiteral("unix ") + QString::fromLatin1(cols.value(7)));
    }
    QVERIFY2(listening.isEmpty(), qPrintable(listening.join(QLatin1String(", "))));
}

void TestDevToolsChannel::comesBackAfterItsRenderersDie()
{
    QWebEnginePage page(m_profile);
    QVERIFY(load(&page, m_server.url("/")));
    QObject context;
    QStringList navigated;
    m_channel->subscribe(
        &page, &context,
        [&navigated](const QString &, const QJsonObject &params) {
            navigated << params.value(QStringLiteral("frame")).toObject().value(QStringLiteral("url")).toString();
        },
        {QStringLiteral("Page.frameNavigated")});
    QVERIFY(run(*m_channel, &page, QStringLiteral("Page.enable"))->ok);
    QVERIFY(run(*m_channel, nullptr, QStringLiteral("Browser.getVersion"))->ok);

    // Every renderer of this process dies: the page's and the channel's own. Renderers are forked by the
    // engine's zygotes, which are children of this process and stay.
    QHash<qint64, qint64> parents;
    // Both collections are filled in one pass, and the children are picked out afterwards, because
    // a renderer may be listed before its zygote is recognised.
    QSet<qint64> zygotes;
    for (qint64 pid : processTree()) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        parents.insert(pid, text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
        if (parents.value(pid) == QCoreApplication::applicationPid() && cmdline.readAll().contains("--type=zygote"))
            zygotes.insert(pid);
    }
    QList<qint64> renderers;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        if (zygotes.contains(it.value())) renderers << it.key();
    // Makes sure that the search found the page's own renderer before anything is killed; without
    // it the wait for the end could fail for a reason hard to see.
    QVERIFY(renderers.contains(page.renderProcessPid()));
    // In place before the kill, so that the signal is caught however soon it comes.
    QSignalSpy terminated(&page, &QWebEnginePage::renderProcessTerminated);
    for (qint64 pid : std::as_const(renderers))
        ::kill(pid_t(pid), SIGKILL);
    QVERIFY(terminated.wait(10000));

    // A command sent while the page is down waits for it; the page loads again, and the channel with it.
    auto pending = std::make_shared<std::optional<DevToolsReply>>();
    m_channel->execute(
        &page, QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), QStringLiteral("document.title")}, {QStringLiteral("returnByValue"), true}},
        &context, [pending](const DevToolsReply &r) { *pending = r; });
    QVERIFY(load(&page, m_server.url("/other")));
    QTRY_VERIFY_WITH_TIMEOUT(pending->has_value(), 20000);
    QVERIFY2((*pending)->ok, qPrintable((*pending)->errorMessage));
    QVERIFY(run(*m_channel, nullptr, QStringLiteral("Browser.getVersion"))->ok);
    // Its events come again, with the domain enabled anew in the new session.
    navigated.clear();
    QVERIFY(load(&page, m_server.url("/")));
    QTRY_VERIFY_WITH_TIMEOUT(navigated.contains(m_server.url("/").toString()), 10000);
}

VELMORA_WEBENGINE_TEST_MAIN(TestDevToolsChannel)

#include "tst_devtools_channel.moc"
