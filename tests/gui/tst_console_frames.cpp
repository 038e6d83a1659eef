// Which frame wrote a console line, against real pages on two local servers: the page's own frames
// and workers, frames of another origin in the page's process and of another site in their own, opaque
// frames, and the same text from two frames; the lines of a page are told in their order. Each line of the
// main page comes with the document that wrote it.
#include "WebEngineTest.h"
#include "browser/Browser.h"
#include "browser/ConsoleFrames.h"
#include "browser/DevToolsChannel.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <csignal>

using namespace Qt::Literals::StringLiterals;
using Frame = browser::ConsoleFrames::Frame;

namespace {

// Hands every line that may be a notice to the frames' finder and records what it tells, in order.
class LinePage : public QWebEnginePage {
public:
    LinePage(QWebEngineProfile *profile, browser::ConsoleFrames *frames) : QWebEnginePage(profile), m_frames(frames) {}
    QStringList told; // "text origin", or "text unknown" / "text unavailable"

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        if (!message.contains(u"ntitle"_s) || !message.contains(u"nmsg"_s)) return;
        const QString title = QJsonDocument::fromJson(message.toUtf8()).object().value(u"ntitle"_s).toString();
        m_frames->find(this, message, [this, title](const Frame &frame) {
            told.append(title + u' ' +
                        (frame.kind == Frame::Kind::Known     ? frame.origin
                         : frame.kind == Frame::Kind::Unknown ? u"unknown"_s
                                                              : u"unavailable"_s));
        });
    }

private:
    browser::ConsoleFrames *m_frames;
};

// Kills every renderer of this process (the pages' and the protocol channel's own): the processes that the
// engine's zygotes, children of this process, forked. True once there was one.
bool killRenderers()
{
    QHash<QString, QString> parents;
    QSet<QString> zygotes;
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + pid + u"/stat"_s), cmdline(u"/proc/"_s + pid + u"/cmdline"_s);
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        parents.insert(pid, QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1)));
        if (parents.value(pid).toLongLong() == QCoreApplication::applicationPid() &&
            cmdline.readAll().contains("--type=zygote"))
            zygotes.insert(pid);
    }
    bool killed = false;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        if (zygotes.contains(it.value())) killed = ::kill(it.key().toInt(), SIGKILL) == 0 || killed;
    return killed;
}

QByteArray line(const QByteArray &title)
{
    return "console.log(JSON.stringify({ntitle: '" + title + "', nmsg: 'x'}));";
}

} // namespace

class TestConsoleFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { delete m_channel; } // its pages go before the profile
    void frameOfEachLine_data();
    void frameOfEachLine();
    void framesAfterTheRenderersDie();
    void aLineCarriesItsDocument();

private:
    QByteArray home() const { return "http://127.0.0.1:" + QByteArray::number(m_home.serverPort()); }
    QByteArray otherSite() const { return "http://localhost:" + QByteArray::number(m_other.serverPort()); }
    QByteArray otherOrigin() const { return "http://127.0.0.1:" + QByteArray::number(m_other.serverPort()); }

    QTemporaryDir m_storage;
    TestPageServer m_home;
    TestPageServer m_other;
    QWebEngineProfile *m_profile = nullptr;
    browser::DevToolsChannel *m_channel = nullptr;
};

void TestConsoleFrames::initTestCase()
{
    m_profile = new QWebEngineProfile(u"console-frames-test"_s, this);
    m_profile->setPersistentStoragePath(m_storage.path());
    m_channel = new browser::DevToolsChannel(m_profile, this);

    TestPageServer::Reply worker;
    worker.contentType = "text/javascript";
    worker.body = line("Worker");
    m_home.replies["/worker.js"] = worker;
    m_home.pages["/own"] = "<html><body><script>" + line("Inline") + "eval(\"" + line("Eval") +
                           "\"); new Worker('/worker.js');</script></body></html>";
    // Each frame writes, then tells the page, which writes after it.
    m_other.pages["/widget"] =
        "<html><body><script>" + line("Widget") + "parent.postMessage('', '*');</script></body></html>";
    m_home.pages["/framed"] = "<html><body><script>" + line("First") +
                              "let told = 0; addEventListener('message', () => { if (++told === 2) { " + line("Last") +
                              " } });</script><iframe src=\"" + otherSite() + "/widget\"></iframe><iframe src=\"" +
                              otherOrigin() + "/widget\"></iframe></body></html>";
    m_home.pages["/sandboxed"] = "<html><body><iframe sandbox=\"allow-scripts\" srcdoc=\"<script>" +
                                 QByteArray(line("Sandboxed")).replace('\'', "&#39;") +
                                 "</script>\"></iframe></body></html>";
    m_other.pages["/same-text"] = "<html><body><script>" + line("Same") + "</script></body></html>";
    m_home.pages["/same-text"] = "<html><body><script>" + line("Same") + "</script><iframe src=\"" + otherSite() +
                                 "/same-text\"></iframe></body></html>";
}

void TestConsoleFrames::frameOfEachLine_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("ordered"); // false: the lines come from two processes, in either order

    const QString h = QString::fromLatin1(home()), site = QString::fromLatin1(otherSite()),
                  origin = QString::fromLatin1(otherOrigin());
    QTest::newRow("the page's own code, eval and its worker")
        << QByteArray("/own") << QStringList{u"Inline "_s + h, u"Eval "_s + h, u"Worker "_s + h} << true;
    QTest::newRow("frames of another site and of another origin")
        << QByteArray("/framed")
        << QStringList{u"First "_s + h, u"Widget "_s + site, u"Widget "_s + origin, u"Last "_s + h} << false;
    QTest::newRow("an opaque frame") << QByteArray("/sandboxed") << QStringList{u"Sandboxed null"_s} << true;
    QTest::newRow("the same text from two frames")
        << QByteArray("/same-text") << QStringList{u"Same "_s + h, u"Same "_s + site} << false;
}

void TestConsoleFrames::frameOfEachLine()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, told);
    QFETCH(bool, ordered);
    browser::ConsoleFrames frames(m_channel, {u"ntitle"_s, u"nmsg"_s});
    LinePage page(m_profile, &frames);
    frames.watch(&page);
    page.load(QUrl(QString::fromLatin1(home() + path)));
    QTRY_COMPARE_WITH_TIMEOUT(page.told.size(), told.size(), 20000);
    if (ordered) {
        QCOMPARE(page.told, told);
    } else {
        // The page's own first and last lines keep their places around the frames'.
        QCOMPARE(QSet<QString>(page.told.cbegin(), page.told.cend()), QSet<QString>(told.cbegin(), told.cend()));
        if (told.first().startsWith(u"First"_s)) {
            QCOMPARE(page.told.first(), told.first());
            QCOMPARE(page.told.last(), told.last());
        }
    }
}

void TestConsoleFrames::framesAfterTheRenderersDie()
{
    browser::ConsoleFrames frames(m_channel, {u"ntitle"_s, u"nmsg"_s});
    LinePage page(m_profile, &frames);
    frames.watch(&page);
    page.load(QUrl(QString::fromLatin1(home() + "/framed")));
    QTRY_COMPARE_WITH_TIMEOUT(page.told.size(), 4, 20000);
    const QStringList before = page.told;
    // The page's sessions, its frames' and the channel's own pages all go; the page loads again.
    QSignalSpy terminated(&page, &QWebEnginePage::renderProcessTerminated);
    QVERIFY(killRenderers());
    QVERIFY(terminated.wait(10000));
    page.told.clear();
    page.load(QUrl(QString::fromLatin1(home() + "/framed")));
    QTRY_COMPARE_WITH_TIMEOUT(page.told.size(), 4, 30000);
    QCOMPARE(QSet<QString>(page.told.cbegin(), page.told.cend()), QSet<QString>(before.cbegin(), before.cend()));
}

void TestConsoleFrames::aLineCarriesItsDocument()
{
    // Handled later than it came, a line still names the document that wrote it: a notice's click reaches that
    // document, and no later one.
    browser::Browser browser(m_profile);
    QWidget host;
    host.setLayout(new QVBoxLayout);
    QList<quint64> documents;
    connect(
        &browser, &browser::Browser::consoleMessage, this,
        [&documents](QObject *, quint64 document, int, const QString &message, int, const QString &) {
            if (message.contains(u"Inline"_s)) documents.append(document);
        },
        Qt::QueuedConnection);
    const QUrl url(QString::fromLatin1(home() + "/own"));
    QVERIFY(browser.createBrowser(&host, url));
    QTRY_COMPARE_WITH_TIMEOUT(documents.size(), 1, 20000);
    const quint64 first = documents.first();
    QCOMPARE(first, browser.document());
    QVERIFY(browser.dispatchNoticeClick(u"{}"_s, first));
    browser.mainPage()->load(url);
    QTRY_COMPARE_WITH_TIMEOUT(documents.size(), 2, 20000);
    QVERIFY(documents.last() != first);
    QVERIFY(!browser.dispatchNoticeClick(u"{}"_s, first));
    QVERIFY(browser.dispatchNoticeClick(u"{}"_s, documents.last()));
}

VELMORA_WEBENGINE_TEST_MAIN(TestConsoleFrames)
#include "tst_console_frames.moc"
