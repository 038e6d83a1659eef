/*
 * Runs the hidden pair of pages that carries protocol messages and builds it anew when a renderer
 * ends. start makes and wires both pages, frontendLoaded injects the relay scripts and moves the
 * state to Ready; from then on send passes messages in by script, while the relay object hands
 * replies and events back through messageReceived. The state guards these steps, so a callback or
 * timer that comes late finds it changed and returns. rendererGone discards the pages and either
 * fails for good or starts again after a pause.
 */
#include "browser/DevToolsTransport.h"

#include "browser/DevToolsRelay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside of browser.
static void initBrowserResources()
{
    Q_INIT_RESOURCE(browser);
}

namespace browser {
namespace {

// The DevTools page loads only its HTML: the inspector's scripts would enable every domain on the
// pages (a `debugger;` would then pause them) and cost tens of MiB. The embedder's bridge
// (InspectorFrontendHost, DevToolsAPI) is injected without a request and stays.
class BlockInspectorScripts : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        // The path leaves out the query, so a script requested with one is blocked too.
        if (url.scheme() == QLatin1String("devtools") && url.path().endsWith(QLatin1String(".js"))) info.block(true);
    }
};

QString readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Counts from the first call, which starts the clock. The clock is monotonic, so a change of the
// system time does not distort the times given to the recovery schedule.
qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Gets a quoted, escaped literal by writing a one-element JSON array and cutting off its brackets,
// since QJsonDocument holds only an object or an array at the top: {"id":1} becomes ["{\"id\":1}"]
// and then "{\"id\":1}".
QString jsStringLiteral(const QByteArray &utf8)
{
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromUtf8(utf8)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

DevToolsTransport::DevToolsTransport(QWebEngineProfile *profile, QObject *parent) : QObject(parent), m_profile(profile)
{
    initBrowserResources();
}

void DevToolsTransport::start()
{
    if (m_state != State::Idle) return;
    m_state = State::Starting;
    m_target = std::make_unique<QWebEnginePage>(m_profile);
    m_frontend = std::make_unique<QWebEnginePage>(m_profile);
    // The interceptor, the relay and the web channel are children of the DevTools page, so they go
    // with it at each restart.
    m_frontend->setUrlRequestInterceptor(new BlockInspectorScripts(m_frontend.get()));
    auto *relay = new DevToolsRelay(m_frontend.get());
    relay->sink = [this](const QString &json) {
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
        if (document.isObject()) Q_EMIT messageReceived(document.object());
        // Events come in batches.
        if (document.isArray())
            for (const QJsonValue message : document.array())
                if (message.isObject()) Q_EMIT messageReceived(message.toObject());
    };
    auto *webChannel = new QWebChannel(m_frontend.get());
    webChannel->registerObject(QStringLiteral("relay"), relay);
    m_frontend->setWebChannel(webChannel);
    connect(m_frontend.get(), &QWebEnginePage::loadFinished, this, &DevToolsTransport::frontendLoaded);
    connect(m_frontend.get(), &QWebEnginePage::renderProcessTerminated, this, &DevToolsTransport::rendererGone);
    connect(m_target.get(), &QWebEnginePage::renderProcessTerminated, this, &DevToolsTransport::rendererGone);
    // Comes last because it sets the DevTools page loading, and the connections above must already
    // be there to catch the end of that load.
    m_target->setDevToolsPage(m_frontend.get());
}

DevToolsTransport::~DevToolsTransport()
{
    dropPages();
}

void DevToolsTransport::dropPages()
{
    if (m_target) m_target->setDevToolsPage(nullptr);
    m_frontend.reset();
    m_target.reset();
}

void DevToolsTransport::rendererGone()
{
    // Both pages report here. Once one report has changed the state to Restarting or Failed,
    // another is not counted as a further termination.
    if (m_state != State::Starting && m_state != State::Ready) return;
    const int pause = m_recovery.terminated(steadyMs());
    // The pages go once the engine has finished telling of their end.
    if (m_frontend) {
        disconnect(m_frontend.get(), nullptr, this, nullptr);
        m_frontend.release()->deleteLater();
    }
    if (m_target) {
        disconnect(m_target.get(), nullptr, this, nullptr);
        m_target->setDevToolsPage(nullptr);
        m_target.release()->deleteLater();
    }
    if (m_recovery.givesUp()) {
        fail();
        Q_EMIT gaveUp();
        return;
    }
    m_state = State::Restarting;
    m_recovery.reloading();
    Q_EMIT lost();
    QTimer::singleShot(pause, this, [this] {
        if (m_state != State::Restarting) return;
        // start returns at once from any state but Idle.
        m_state = State::Idle;
        start();
    });
}

void DevToolsTransport::frontendLoaded(bool ok)
{
    if (m_state != State::Starting) return;
    const QString webChannel = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString relay = readResource(QStringLiteral(":/browser/devtools-relay.js"));
    if (!ok || webChannel.isEmpty() || relay.isEmpty()) {
        fail();
        return;
    }
    // Both scripts run as one, the web channel library first, and the value of the last statement
    // comes back: anything that does not read as true counts as a failed installation.
    m_frontend->runJavaScript(webChannel + QStringLiteral(";\n") + relay, [this](const QVariant &installed) {
        if (m_state != State::Starting) return;
        if (!installed.toBool()) {
            fail();
            return;
        }
        m_state = State::Ready;
        m_recovery.recovered(steadyMs());
        // The page is new after each start and has no filter yet, so the filter goes in before
        // ready lets others send commands.
        sendWantedEvents();
        Q_EMIT ready();
    });
}

void DevToolsTransport::fail()
{
    m_state = State::Failed;
    Q_EMIT failed();
}

void DevToolsTransport::send(const QJsonObject &message)
{
    if (m_state != State::Ready) return;
    // The bridge takes the message as text, so the JSON is quoted once more as a string literal.
    m_frontend->runJavaScript(QStringLiteral("InspectorFrontendHost.sendMessageToBackend(") +
                              jsStringLiteral(QJsonDocument(message).toJson(QJsonDocument::Compact)) +
                              QStringLiteral(")"));
}

void DevToolsTransport::setWantedEvents(const WantedEvents &events, bool passOthers)
{
    if (events == m_wantedEvents && passOthers == m_passOthers) return;
    // Kept in any state: a filter set before Ready is sent by frontendLoaded.
    m_wantedEvents = events;
    m_passOthers = passOthers;
    if (m_state == State::Ready) sendWantedEvents();
}

void DevToolsTransport::sendWantedEvents()
{
    QJsonObject events;
    for (auto it = m_wantedEvents.cbegin(); it != m_wantedEvents.cend(); ++it) {
        QJsonObject filter{{QStringLiteral("immediate"), it->immediate}};
        if (!it->params.isEmpty()) filter.insert(QStringLiteral("params"), QJsonArray::fromStringList(it->params));
        if (!it->mustContain.isEmpty())
            filter.insert(QStringLiteral("mustContain"), QJsonArray::fromStringList(it->mustContain));
        events.insert(it.key(), filter);
    }
    const QJsonObject wanted{{QStringLiteral("events"), events}, {QStringLiteral("passOthers"), m_passOthers}};
    // Unlike in send, the JSON goes in unquoted, as an object literal such as
    // {"events":{"Page.loadEventFired":{"immediate":false}},"passOthers":true}. Empty lists are
    // left out of an event's filter and restrict nothing.
    m_frontend->runJavaScript(QStringLiteral("window.__velmoraWantedEvents(") +
                              QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact)) +
                              QStringLiteral(")"));
}

} // namespace browser
