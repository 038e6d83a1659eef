// The "Preferences" dialog on a real page: its first values, the refused port, the proxies reaching the
// engine (an HTTP and a SOCKS5 proxy of the test's own, on 127.0.0.1), the proxy credentials, the settings
// kept for the next start, and the custom header.
#include "RecordingServer.h"
#include "ToolsTestSupport.h"
#include "WebEngineTest.h"
#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/ProxyStartup.h"
#include "browser/RequestInterceptor.h"
#include "settings/SettingsFile.h"
#include "tools/BrowserTools.h"
#include "tools/ToolMenu.h"
#include "tools/network/NetworkPreferences.h"
#include "tools/network/PreferencesDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using tools::ProxyPreferences;

namespace {

// An address that only a proxy can answer: it is never looked up while a proxy is in use.
const QUrl kProxiedUrl(u"http://proxytest.invalid/"_s);

QMessageBox *visibleBox(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible() && b->objectName() == name) return b;
    return nullptr;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void firstOpeningShowsTheDefaults();
    void wrongPortChangesNothing_data();
    void wrongPortChangesNothing();
    void fixedServersReachTheEngine_data();
    void fixedServersReachTheEngine();
    void proxyCredentials();
    void startOnlySettingsAreKept_data();
    void startOnlySettingsAreKept();
    void customHeader_data();
    void customHeader();
    void aRunStartedWithKeptSettings();

private:
    QWebEnginePage *page() const { return m_browser->mainPage(); }
    tools::NetworkPreferences *preferences() const { return m_tools->networkPreferences(); }
    tools::PreferencesDialog *openDialog();
    template <typename T> T *control(const char *name) const
    {
        return preferences()->dialog()->findChild<T *>(QString::fromLatin1(name));
    }
    void fill(const ProxyPreferences &p);
    bool ok();
    // Loads until the proxy has seen a request: the engine takes a new proxy with the next request.
    bool loadThroughProxy(RecordingServer &proxy);

    RecordingServer m_server;
    QTemporaryDir m_dir;
    QWebEngineProfile *m_profile = nullptr;
    browser::RequestInterceptor *m_interceptor = nullptr;
    browser::DevToolsChannel *m_channel = nullptr;
    QMainWindow *m_window = nullptr;
    browser::Browser *m_browser = nullptr;
    tools::BrowserTools *m_tools = nullptr;
    QString m_settingsFile;
};

void TestPreferences::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_settingsFile = m_dir.filePath(u"settings.dat"_s);
    m_profile = new QWebEngineProfile(this);
    m_interceptor = new browser::RequestInterceptor(m_profile);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_channel = new browser::DevToolsChannel(m_profile, this);
    const ToolsTestWindow shell = makeToolsTestWindow();
    m_window = shell.window;
    m_browser = new browser::Browser(m_profile, this);
    tools::Host parts = shell.toolsHost(m_browser, m_channel, m_profile);
    parts.interceptor = m_interceptor;
    parts.settingsFile = m_settingsFile;
    m_tools = new tools::BrowserTools(parts, this);
    QVERIFY(shell.open(m_browser, m_tools, m_server.url("/")));
}

void TestPreferences::cleanupTestCase()
{
    delete m_window;
    delete m_browser;
    delete m_channel;
}

void TestPreferences::cleanup()
{
    closeOpenDialogs();
    if (tools::PreferencesDialog *d = preferences()->dialog()) d->reject();
    ProxyPreferences direct;
    direct.type = ProxyPreferences::Type::Direct;
    preferences()->apply(direct);
    QVERIFY(load(page(), QUrl(u"about:blank"_s)));
}

tools::PreferencesDialog *TestPreferences::openDialog()
{
    QAction *item = m_tools->toolMenu()->menu()->findChild<QAction *>(u"preferencesItem"_s);
    if (!item || !item->isEnabled()) return nullptr;
    item->trigger();
    tools::PreferencesDialog *dialog = preferences()->dialog();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog)) return nullptr;
    return dialog;
}

void TestPreferences::fill(const ProxyPreferences &p)
{
    control<QComboBox>("proxyType")->setCurrentIndex(int(p.type));
    control<QComboBox>("proxyScheme")->setCurrentIndex(int(p.scheme));
    control<QLineEdit>("proxyServer")->setText(p.server);
    control<QLineEdit>("proxyPort")->setText(QString::number(p.port));
    control<QLineEdit>("proxyUsername")->setText(p.username);
    control<QLineEdit>("proxyPassword")->setText(p.password);
    control<QLineEdit>("proxyScriptUrl")->setText(p.scriptUrl);
    control<QLineEdit>("proxyBypassList")->setText(p.bypassList);
    control<QSpinBox>("maxConnections")->setValue(p.maxConnections);
    control<QLineEdit>("headerName")->setText(p.headerName);
    control<QLineEdit>("headerValue")->setText(p.headerValue);
}

bool TestPreferences::ok()
{
    auto *button = control<QPushButton>("ok");
    if (!button) return false;
    button->click();
    return !preferences()->dialog()->isVisible();
}

bool TestPreferences::loadThroughProxy(RecordingServer &proxy)
{
    for (int attempt = 0; attempt < 5 && proxy.requests.isEmpty(); ++attempt)
        if (!load(page(), kProxiedUrl)) return false;
    return !proxy.requests.isEmpty();
}

void TestPreferences::firstOpeningShowsTheDefaults()
{
    QCOMPARE(preferences()->current(), ProxyPreferences());
    tools::PreferencesDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Preferences"_s);
    QCOMPARE(dialog->size(), QSize(428, 388));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(control<QComboBox>("proxyType")->currentText(), u"System"_s);
    QCOMPARE(control<QComboBox>("proxyScheme")->currentText(), u"HTTP"_s);
    QCOMPARE(control<QComboBox>("proxyScheme")->width(), 70);
    QCOMPARE(control<QLineEdit>("proxyPort")->text(), u"80"_s);
    for (const char *name : {"proxyServer", "proxyUsername", "proxyPassword", "proxyScriptUrl", "proxyBypassList",
                             "headerName", "headerValue"})
        QVERIFY2(control<QLineEdit>(name)->text().isEmpty(), name);
    QCOMPARE(control<QSpinBox>("maxConnections")->value(), 32);
    QCOMPARE(control<QSpinBox>("maxConnections")->minimum(), 7);
    QCOMPARE(control<QSpinBox>("maxConnections")->maximum(), 99);
    QCOMPARE(control<QLineEdit>("proxyPassword")->echoMode(), QLineEdit::Password);
    QVERIFY(!control<QLabel>("startNote")->isVisible());
    QStringList types;
    for (int i = 0; i < control<QComboBox>("proxyType")->count(); ++i)
        types << control<QComboBox>("proxyType")->itemText(i);
    QCOMPARE(types, (QStringList{u"Direct"_s, u"Autodetect"_s, u"System"_s, u"Fixed servers"_s, u"PAC script"_s}));
    // Digits only, five at most: 99999 can be typed.
    QLineEdit *port = control<QLineEdit>("proxyPort");
    port->clear();
    QTest::keyClicks(port, u"9x9-99 99 1"_s);
    QCOMPARE(port->text(), u"99999"_s);
    control<QPushButton>("cancel")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(preferences()->current(), ProxyPreferences());
}

void TestPreferences::wrongPortChangesNothing_data()
{
    QTest::addColumn<QString>("port");
    for (const QString &port : {u""_s, u"abc"_s, u"0"_s, u"65536"_s, u"99999"_s})
        QTest::newRow(port.isEmpty() ? "empty" : qPrintable(port)) << port;
}

void TestPreferences::wrongPortChangesNothing()
{
    QFETCH(QString, port);
    ProxyPreferences before;
    before.type = ProxyPreferences::Type::Direct;
    before.headerName = u"X-Before"_s;
    before.headerValue = u"1"_s;
    preferences()->apply(before);
    const QNetworkProxy proxyBefore = QNetworkProxy::applicationProxy();
    const auto headersBefore = m_interceptor->extraHeaders();
    const QByteArray fileBefore = fileBytes(m_settingsFile);

    QVERIFY(openDialog());
    ProxyPreferences wanted;
    wanted.type = ProxyPreferences::Type::FixedServers;
    wanted.scheme = ProxyPreferences::Scheme::Socks4;
    wanted.server = u"10.0.0.5"_s;
    wanted.bypassList = u"*.local"_s;
    wanted.headerName = u"X-After"_s;
    wanted.headerValue = u"2"_s;
    fill(wanted);
    control<QLineEdit>("proxyPort")->setText(port);
    QVERIFY(!ok());
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = visibleBox(u"portError"_s)));
    QCOMPARE(box->text(), u"'"_s + port + u"' is not a valid integer value"_s);
    box->button(QMessageBox::Ok)->click();
    // Still open to correct the port; nothing was taken over.
    QVERIFY(preferences()->dialog()->isVisible());
    QCOMPARE(preferences()->current(), before);
    QCOMPARE(QNetworkProxy::applicationProxy(), proxyBefore);
    QCOMPARE(m_interceptor->extraHeaders(), headersBefore);
    QCOMPARE(fileBytes(m_settingsFile), fileBefore);
    control<QPushButton>("cancel")->click();
    QCOMPARE(preferences()->current(), before);
}

void TestPreferences::fixedServersReachTheEngine_data()
{
    QTest::addColumn<int>("scheme");
    QTest::newRow("HTTP") << int(ProxyPreferences::Scheme::Http);
    QTest::newRow("SOCKS5") << int(ProxyPreferences::Scheme::Socks5);
}

void TestPreferences::fixedServersReachTheEngine()
{
    QFETCH(int, scheme);
    const bool socks = ProxyPreferences::Scheme(scheme) == ProxyPreferences::Scheme::Socks5;
    RecordingServer proxy(socks ? RecordingServer::Mode::Socks5 : RecordingServer::Mode::Http);
    QVERIFY(openDialog());
    ProxyPreferences p;
    p.type = ProxyPreferences::Type::FixedServers;
    p.scheme = ProxyPreferences::Scheme(scheme);
    p.server = u"127.0.0.1"_s;
    p.port = proxy.serverPort();
    fill(p);
    QVERIFY(ok());
    const QString hostPort = u"127.0.0.1:"_s + QString::number(proxy.serverPort());
    QCOMPARE(preferences()->description().value(u"fixedServer"_s).toString(),
             socks ? u"socks5://"_s + hostPort : hostPort);
    QCOMPARE(QNetworkProxy::applicationProxy().type(), socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy);
    QVERIFY(!control<QLabel>("startNote")->isVisible());

    QVERIFY(loadThroughProxy(proxy));
    const RecordingServer::Request &r = proxy.requests.constFirst();
    if (socks) {
        QCOMPARE(r.socksTarget, "proxytest.invalid:80"_ba);
        QCOMPARE(r.requestLine, "GET / HTTP/1.1"_ba);
    } else {
        QCOMPARE(r.requestLine, "GET http://proxytest.invalid/ HTTP/1.1"_ba);
    }
    QTRY_COMPARE(page()->title(), u"recorded"_s);
    // Nothing of it waits for the next start.
    QVERIFY(browser::ProxyStartup::read(
                [this](const QString &name) { return settings::SettingsFile(m_settingsFile).readValue(name, {}); })
                .switches()
                .isEmpty());
}

void TestPreferences::proxyCredentials()
{
    RecordingServer proxy;
    proxy.proxyAuthorization = "Basic " + QByteArray("agent:pw-7f3a").toBase64();
    QVERIFY(openDialog());
    ProxyPreferences p;
    p.type = ProxyPreferences::Type::FixedServers;
    p.server = u"127.0.0.1"_s;
    p.port = proxy.serverPort();
    p.username = u"agent"_s;
    p.password = u"pw-7f3a"_s;
    fill(p);
    QVERIFY(ok());
    const auto authorized = [&proxy] {
        for (const RecordingServer::Request &r : proxy.requests)
            if (r.headers.value("proxy-authorization") == proxy.proxyAuthorization) return true;
        return false;
    };
    for (int attempt = 0; attempt < 5 && !authorized(); ++attempt)
        QVERIFY(load(page(), kProxiedUrl));
    QVERIFY(authorized());
    QCOMPARE(proxy.requests.constFirst().headers.value("proxy-authorization"), QByteArray());
    QTRY_COMPARE(page()->title(), u"recorded"_s);
    QVERIFY(!fileBytes(m_settingsFile).contains("pw-7f3a"));

    // Refused credentials are given once, not again and again.
    RecordingServer refusing;
    refusing.proxyAuthorization = "Basic " + QByteArray("agent:other").toBase64();
    p.port = refusing.serverPort();
    preferences()->apply(p);
    // The page's own request: without credentials, then with the refused ones; no empty ones after, and
    // the proxy answered none of them. Other requests (the last page's icon) may reach the proxy too.
    const auto pageRequests = [&refusing] {
        QList<QByteArray> sent;
        for (const RecordingServer::Request &r : std::as_const(refusing.requests))
            if (r.requestLine == "GET http://proxytest.invalid/ HTTP/1.1")
                sent << r.headers.value("proxy-authorization");
        return sent;
    };
    for (int attempt = 0; attempt < 5 && pageRequests().isEmpty(); ++attempt)
        QVERIFY(load(page(), kProxiedUrl));
    QTRY_COMPARE(pageRequests(), (QList<QByteArray>{QByteArray(), "Basic " + QByteArray("agent:pw-7f3a").toBase64()}));
    QCOMPARE(refusing.proxyAuthRefusals, int(refusing.requests.size()));
}

void TestPreferences::startOnlySettingsAreKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("scriptUrl");
    QTest::addColumn<QString>("bypass");
    QTest::addColumn<int>("maxConnections");
    QTest::addColumn<QByteArrayList>("switches");
    QTest::addColumn<bool>("note");
    using T = ProxyPreferences::Type;
    using S = ProxyPreferences::Scheme;
    QTest::newRow("auto-detect") << int(T::AutoDetect) << int(S::Http) << u""_s << u""_s << 32
                                 << QByteArrayList{"--proxy-auto-detect"} << true;
    QTest::newRow("PAC script") << int(T::PacScript) << int(S::Http) << u"http://wpad.test/proxy.pac"_s << u""_s << 32
                                << QByteArrayList{"--proxy-pac-url=http://wpad.test/proxy.pac"} << true;
    QTest::newRow("SOCKS4") << int(T::FixedServers) << int(S::Socks4) << u""_s << u""_s << 32
                            << QByteArrayList{"--proxy-server=socks4://10.0.0.5:1080"} << true;
    QTest::newRow("HTTP with a bypass list")
        << int(T::FixedServers) << int(S::Http) << u""_s << u"*.local"_s << 32
        << QByteArrayList{"--proxy-server=10.0.0.5:1080", "--proxy-bypass-list=*.local"} << true;
    QTest::newRow("connections per proxy")
        << int(T::Direct) << int(S::Http) << u""_s << u""_s << 50 << QByteArrayList{} << true;
    QTest::newRow("direct") << int(T::Direct) << int(S::Http) << u""_s << u""_s << 32 << QByteArrayList{} << false;
}

void TestPreferences::startOnlySettingsAreKept()
{
    QFETCH(int, type);
    QFETCH(int, scheme);
    QFETCH(QString, scriptUrl);
    QFETCH(QString, bypass);
    QFETCH(int, maxConnections);
    QFETCH(QByteArrayList, switches);
    QFETCH(bool, note);
    // Something kept from before is replaced.
    ProxyPreferences earlier;
    earlier.type = ProxyPreferences::Type::PacScript;
    earlier.scriptUrl = u"http://earlier.test/x.pac"_s;
    preferences()->apply(earlier);

    QVERIFY(openDialog());
    ProxyPreferences p;
    p.type = ProxyPreferences::Type(type);
    p.scheme = ProxyPreferences::Scheme(scheme);
    p.server = u"10.0.0.5"_s;
    p.port = 1080;
    p.username = u"agent"_s;
    p.password = u"pw-never-on-disk"_s;
    p.scriptUrl = scriptUrl;
    p.bypassList = bypass;
    p.maxConnections = maxConnections;
    fill(p);
    QCOMPARE(control<QLabel>("startNote")->isVisible(), note);
    QVERIFY(ok());
    QVERIFY(preferences()->lastError().isEmpty());
    const settings::SettingsFile file(m_settingsFile);
    const browser::ProxyStartup kept =
        browser::ProxyStartup::read([&file](const QString &name) { return file.readValue(name, {}); });
    QCOMPARE(kept.switches(), switches);
    QCOMPARE(kept.maxConnections, maxConnections);
    QVERIFY(!fileBytes(m_settingsFile).contains("pw-never-on-disk"));
    QCOMPARE(preferences()->description().value(u"passwordSet"_s).toBool(), true);
    // The proxy of this run stays as it was for what only a start can change.
    if (p.type != ProxyPreferences::Type::FixedServers || p.scheme == ProxyPreferences::Scheme::Socks4)
        QVERIFY(QNetworkProxy::applicationProxy().type() != QNetworkProxy::HttpProxy);
}

void TestPreferences::customHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sent");
    QTest::newRow("name and value") << u"X-Velmora-Desk"_s << u"42"_s << true;
    QTest::newRow("empty value") << u"X-Velmora-Desk"_s << u""_s << false;
    QTest::newRow("empty name") << u""_s << u"42"_s << false;
    QTest::newRow("would split the request") << u"X-Velmora-Desk"_s << u"1\r\nX-Injected: 1"_s << false;
}

void TestPreferences::customHeader()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, sent);
    // A header set before is replaced or removed.
    ProxyPreferences earlier;
    earlier.type = ProxyPreferences::Type::Direct;
    earlier.headerName = u"X-Previous"_s;
    earlier.headerValue = u"1"_s;
    preferences()->apply(earlier);
    QVERIFY(openDialog());
    ProxyPreferences p = earlier;
    p.headerName = name;
    p.headerValue = value;
    fill(p);
    QVERIFY(ok());
    QCOMPARE(preferences()->description().value(u"customHeaderName"_s).toString(), name);
    m_server.requests.clear();
    QVERIFY(load(page(), m_server.url("/echo")));
    // The page's own request: one of the last page's (its icon) may still come in before it.
    const auto echo = [this] {
        for (const RecordingServer::Request &r : std::as_const(m_server.requests))
            if (r.requestLine.startsWith("GET /echo ")) return r;
        return RecordingServer::Request();
    };
    QTRY_VERIFY(!echo().requestLine.isEmpty());
    const RecordingServer::Request r = echo();
    QCOMPARE(r.headers.contains("x-velmora-desk"), sent);
    if (sent) QCOMPARE(r.headers.value("x-velmora-desk"), value.toUtf8());
    QVERIFY(!r.headers.contains("x-previous"));
    QVERIFY(!r.headers.contains("x-injected"));
}

void TestPreferences::aRunStartedWithKeptSettings()
{
    const QString path = m_dir.filePath(u"kept.dat"_s);
    const settings::SettingsFile file(path);
    for (const auto &[name, value] :
         {std::pair{u"ProxyStartMode"_s, u"fixed_servers"_s},
          std::pair{u"ProxyStartServer"_s, u"socks4://10.0.0.5:1080"_s},
          std::pair{u"ProxyStartBypassList"_s, u"*.local"_s}, std::pair{u"ProxyMaxConnections"_s, u"12"_s}})
        QVERIFY(file.writeValue(name, value));
    tools::NetworkPreferences kept(m_interceptor, path, m_window);
    ProxyPreferences expected;
    expected.type = ProxyPreferences::Type::FixedServers;
    expected.scheme = ProxyPreferences::Scheme::Socks4;
    expected.server = u"10.0.0.5"_s;
    expected.port = 1080;
    expected.bypassList = u"*.local"_s;
    expected.maxConnections = 12;
    QCOMPARE(kept.current(), expected);
    kept.openDialog();
    tools::PreferencesDialog *dialog = kept.dialog();
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->values(), expected);
    // The switches this run started with stay over the system's settings until the next start; a
    // direct connection replaces them at once.
    const auto note = [dialog] { return dialog->findChild<QLabel *>(u"startNote"_s); };
    dialog->findChild<QComboBox *>(u"proxyType"_s)->setCurrentIndex(int(ProxyPreferences::Type::System));
    dialog->findChild<QSpinBox *>(u"maxConnections"_s)->setValue(32);
    QVERIFY(note()->isVisible());
    QVERIFY(note()->text().contains(u"proxy type"_s));
    dialog->findChild<QComboBox *>(u"proxyType"_s)->setCurrentIndex(int(ProxyPreferences::Type::Direct));
    QVERIFY(!note()->isVisible());
    dialog->reject();
}

VELMORA_WEBENGINE_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
