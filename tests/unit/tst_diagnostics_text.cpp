// Pure parts of the preferences and the diagnostics: /proc parsing, the data address, the boxes' texts,
// the proxy server string, the port check and the proxy switches kept for the next start.
#include "browser/ProxyStartup.h"
#include "platform/ProcessMemory.h"
#include "tools/files/OpenFile.h"
#include "tools/info/ProgramInfo.h"
#include "tools/network/HostResolver.h"
#include "tools/network/ImageDownload.h"
#include "tools/network/ProxyPreferences.h"
#include "tools/page/MousePosition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

using namespace Qt::Literals::StringLiterals;
using platform::ProcessMemory;
using tools::ProxyPreferences;

Q_DECLARE_METATYPE(ProxyPreferences::Scheme)
Q_DECLARE_METATYPE(ProxyPreferences::Type)

class TestDiagnosticsText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kilobyteField_data();
    void kilobyteField();
    void meminfo_data();
    void meminfo();
    void parentPid_data();
    void parentPid();
    void processTree();
    void memoryText();
    void dataUrl_data();
    void dataUrl();
    void resolvedText_data();
    void resolvedText();
    void proposedFileName_data();
    void proposedFileName();
    void mouseTexts_data();
    void mouseTexts();
    void runtimeText();
    void fixedServerString_data();
    void fixedServerString();
    void port_data();
    void port();
    void startSwitches_data();
    void startSwitches();
    void startEntriesReadBack();
    void descriptionHasNoPassword();
};

void TestDiagnosticsText::kilobyteField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("bytes");
    const QByteArray rollup = "55d0c5a4c000-7ffd8e1f5000 ---p 00000000 00:00 0    [rollup]\n"
                              "Rss:              123456 kB\nPss:               98765 kB\nPss_Anon:          40000 kB\n";
    QTest::newRow("Pss of smaps_rollup") << rollup << "Pss"_ba << 98765LL * 1024;
    QTest::newRow("not a prefix match") << rollup << "Pss_Anon"_ba << 40000LL * 1024;
    QTest::newRow("absent") << rollup << "Swap"_ba << -1LL;
    QTest::newRow("no unit") << "HugePages_Total:       0\n"_ba
                             << "HugePages_Total"_ba << 0LL;
    QTest::newRow("unknown unit") << "Pss: 12 MB\n"_ba
                                  << "Pss"_ba << -1LL;
    QTest::newRow("not a number") << "Pss: lots kB\n"_ba
                                  << "Pss"_ba << -1LL;
    QTest::newRow("empty") << QByteArray() << "Pss"_ba << -1LL;
}

void TestDiagnosticsText::kilobyteField()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, name);
    QFETCH(qint64, bytes);
    QCOMPARE(ProcessMemory::kilobyteField(text, name), bytes);
}

void TestDiagnosticsText::meminfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<int>("load");
    QTest::newRow("usual")
        << "MemTotal:       16303428 kB\nMemFree:         1021012 kB\nMemAvailable:    8151714 kB\n"_ba << true
        << 16303428ULL * 1024 << 8151714ULL * 1024 << 50;
    QTest::newRow("nearly full") << "MemAvailable: 100 kB\nMemTotal: 1000 kB\n"_ba << true << 1024000ULL << 102400ULL
                                 << 90;
    QTest::newRow("no MemAvailable") << "MemTotal: 1000 kB\nMemFree: 10 kB\n"_ba << false << 0ULL << 0ULL << 0;
    QTest::newRow("zero total") << "MemTotal: 0 kB\nMemAvailable: 0 kB\n"_ba << false << 0ULL << 0ULL << 0;
    QTest::newRow("empty") << QByteArray() << false << 0ULL << 0ULL << 0;
}

void TestDiagnosticsText::meminfo()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(quint64, total);
    QFETCH(quint64, available);
    QFETCH(int, load);
    const ProcessMemory::System s = ProcessMemory::parseMeminfo(text);
    QCOMPARE(s.valid, valid);
    QCOMPARE(s.totalBytes, total);
    QCOMPARE(s.availableBytes, available);
    QCOMPARE(ProcessMemory::loadPercent(s), load);
}

void TestDiagnosticsText::parentPid_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<qint64>("parent");
    QTest::newRow("plain") << "4242 (velmora-alarm) S 1 4242 4242 0 -1 4194560"_ba << 1LL;
    QTest::newRow("spaces and parentheses in the name")
        << "5000 (QtWebEngine (Proc) x) S 4242 4242 4242 0 -1"_ba << 4242LL;
    QTest::newRow("no parenthesis") << "5000 QtWebEngine S 4242"_ba << -1LL;
    QTest::newRow("cut short") << "5000 (x) S"_ba << -1LL;
    QTest::newRow("empty") << QByteArray() << -1LL;
}

void TestDiagnosticsText::parentPid()
{
    QFETCH(QByteArray, stat);
    QFETCH(qint64, parent);
    QCOMPARE(ProcessMemory::parentPid(stat), parent);
}

void TestDiagnosticsText::processTree()
{
    // 10 -> 11 -> 13, 10 -> 12; 20 is someone else's; 30 and 31 are each other's parent.
    const QHash<qint64, qint64> parents{{10, 1}, {11, 10}, {12, 10}, {13, 11}, {20, 1}, {30, 31}, {31, 30}};
    QList<qint64> tree = ProcessMemory::tree(10, parents);
    std::sort(tree.begin(), tree.end());
    QCOMPARE(tree, (QList<qint64>{10, 11, 12, 13}));
    QCOMPARE(ProcessMemory::tree(30, parents).size(), 2);
}

void TestDiagnosticsText::memoryText()
{
    QCOMPARE(tools::ProgramInfo::memoryInformationText((300ULL << 20) + 12345, 16ULL << 30, (8ULL << 30) - 1, 50),
             u"Total memory used by this application : 300 Mb\nTotal system memory : 16384 Mb\n"
             "Available physical memory : 8191 Mb\nMemory load : 50 %"_s);
}

void TestDiagnosticsText::dataUrl_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("plain") << "<p>hi</p>"_ba
                           << "text/html"_ba
                           << "data:text/html;charset=utf-8;base64,PHA%2BaGk8L3A%2B"_ba;
    // Base64 "+", "/" and the padding "=" are escaped.
    QTest::newRow("plus slash padding") << "\xfb\xff\xbf"_ba
                                        << "application/pdf"_ba
                                        << "data:application/pdf;charset=utf-8;base64,%2B%2F%2B%2F"_ba;
    QTest::newRow("padding") << "a"_ba
                             << "text/html"_ba
                             << "data:text/html;charset=utf-8;base64,YQ%3D%3D"_ba;
    QTest::newRow("empty content: nothing") << QByteArray() << "text/html"_ba << QByteArray();
}

void TestDiagnosticsText::dataUrl()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, mime);
    QFETCH(QByteArray, url);
    const QByteArray made = tools::OpenFile::dataUrl(content, mime, "utf-8");
    QCOMPARE(made, url);
    if (!url.isEmpty()) QCOMPARE(QUrl::fromEncoded(made, QUrl::StrictMode).toEncoded(), url);
}

void TestDiagnosticsText::resolvedText_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 0 << QStringList{u"127.0.0.1"_s} << u"Resolved IPs : 127.0.0.1"_s;
    QTest::newRow("several") << 0 << QStringList{u"::1"_s, u"127.0.0.1"_s} << u"Resolved IPs : ::1,127.0.0.1"_s;
    QTest::newRow("quoted entries") << 0 << QStringList{u"a b"_s, u"c,d"_s, u"e\"f"_s, u"g"_s}
                                    << u"Resolved IPs : \"a b\",\"c,d\",\"e\"\"f\",g"_s;
    QTest::newRow("not found") << -105 << QStringList{}
                               << u"There was a problem resolving the host.\r\nError code : -105"_s;
}

void TestDiagnosticsText::resolvedText()
{
    QFETCH(int, error);
    QFETCH(QStringList, addresses);
    QFETCH(QString, text);
    QCOMPARE(tools::HostResolver::resolvedText(error, addresses), text);
}

void TestDiagnosticsText::proposedFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("file") << u"http://example.com/images/logo.png"_s << u"logo.png"_s;
    QTest::newRow("query left out") << u"http://example.com/a/b.jpg?size=2"_s << u"b.jpg"_s;
    QTest::newRow("ends in a slash") << u"http://example.com/images/"_s << u""_s;
    QTest::newRow("escaped") << u"http://example.com/my%20pic.png"_s << u"my pic.png"_s;
    QTest::newRow("no slash: the whole path") << u"urn:isbn:0451450523"_s << u"isbn:0451450523"_s;
}

void TestDiagnosticsText::proposedFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(tools::ImageDownload::proposedFileName(QUrl(url)), name);
}

void TestDiagnosticsText::mouseTexts_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("xText");
    QTest::addColumn<QString>("yText");
    QTest::newRow("inside") << 120 << 45 << u"x : 120"_s << u"y : 45"_s;
    QTest::newRow("low 16 bits") << 65536 + 7 << 65535 << u"x : 7"_s << u"y : 65535"_s;
    QTest::newRow("left of the page") << -1 << 0 << u"x : 65535"_s << u"y : 0"_s;
}

void TestDiagnosticsText::mouseTexts()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, xText);
    QFETCH(QString, yText);
    QCOMPARE(tools::MousePosition::xText(x), xText);
    QCOMPARE(tools::MousePosition::yText(y), yText);
}

void TestDiagnosticsText::runtimeText()
{
    const QStringList lines = tools::ProgramInfo::runtimeInformationText().split(u'\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(0), u"Qt WebEngine : "_s);
    QCOMPARE(lines.at(1), QString::fromLatin1(qWebEngineVersion()));
    QCOMPARE(lines.at(2), u""_s);
    QCOMPARE(lines.at(3), u"Chromium : "_s);
    QCOMPARE(lines.at(4), QString::fromLatin1(qWebEngineChromiumVersion()));
    QCOMPARE(lines.at(6), u"Chromium security patches : "_s);
    QCOMPARE(lines.at(7), QString::fromLatin1(qWebEngineChromiumSecurityPatchVersion()));
    QVERIFY(!lines.at(7).isEmpty());
}

void TestDiagnosticsText::fixedServerString_data()
{
    QTest::addColumn<ProxyPreferences::Scheme>("scheme");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");
    QTest::newRow("SOCKS5") << ProxyPreferences::Scheme::Socks5 << u"10.0.0.5"_s << 1080 << u"socks5://10.0.0.5:1080"_s;
    QTest::newRow("SOCKS4") << ProxyPreferences::Scheme::Socks4 << u"10.0.0.5"_s << 1080 << u"socks4://10.0.0.5:1080"_s;
    QTest::newRow("HTTP") << ProxyPreferences::Scheme::Http << u"10.0.0.5"_s << 1080 << u"10.0.0.5:1080"_s;
    QTest::newRow("HTTP name") << ProxyPreferences::Scheme::Http << u"proxy.example"_s << 80 << u"proxy.example:80"_s;
}

void TestDiagnosticsText::fixedServerString()
{
    QFETCH(ProxyPreferences::Scheme, scheme);
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, text);
    ProxyPreferences p;
    p.type = ProxyPreferences::Type::FixedServers;
    p.scheme = scheme;
    p.server = server;
    p.port = port;
    QCOMPARE(p.fixedServerString(), text);
    QCOMPARE(p.description().value(u"fixedServer"_s).toString(), text);
}

void TestDiagnosticsText::port_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("80") << u"80"_s << 80;
    QTest::newRow("1") << u"1"_s << 1;
    QTest::newRow("65535") << u"65535"_s << 65535;
    QTest::newRow("leading zero") << u"08080"_s << 8080;
    QTest::newRow("empty") << u""_s << -1;
    QTest::newRow("letters") << u"abc"_s << -1;
    QTest::newRow("0") << u"0"_s << -1;
    QTest::newRow("65536") << u"65536"_s << -1;
    QTest::newRow("99999") << u"99999"_s << -1;
    QTest::newRow("sign") << u"+80"_s << -1;
    QTest::newRow("space") << u" 80"_s << -1;
    QTest::newRow("six digits") << u"000080"_s << -1;
}

void TestDiagnosticsText::port()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    int parsed = -1;
    QCOMPARE(ProxyPreferences::parsePort(text, &parsed), port > 0);
    QCOMPARE(parsed, port);
    QCOMPARE(ProxyPreferences::portError(text), u"'"_s + text + u"' is not a valid integer value"_s);
}

void TestDiagnosticsText::startSwitches_data()
{
    using Mode = browser::ProxyStartup::Mode;
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("pacUrl");
    QTest::addColumn<QString>("bypass");
    QTest::addColumn<QByteArrayList>("switches");
    QTest::newRow("none") << int(Mode::None) << u""_s << u""_s << u""_s << QByteArrayList{};
    QTest::newRow("auto-detect") << int(Mode::AutoDetect) << u""_s << u""_s << u""_s
                                 << QByteArrayList{"--proxy-auto-detect"};
    QTest::newRow("PAC") << int(Mode::PacScript) << u""_s << u"http://wpad.example/proxy.pac"_s << u""_s
                         << QByteArrayList{"--proxy-pac-url=http://wpad.example/proxy.pac"};
    QTest::newRow("PAC with a space") << int(Mode::PacScript) << u""_s << u"http://wpad.example/my proxy.pac"_s << u""_s
                                      << QByteArrayList{"--proxy-pac-url=http://wpad.example/my%20proxy.pac"};
    QTest::newRow("SOCKS4") << int(Mode::FixedServers) << u"socks4://10.0.0.5:1080"_s << u""_s << u""_s
                            << QByteArrayList{"--proxy-server=socks4://10.0.0.5:1080"};
    QTest::newRow("bypass list, spaces taken out")
        << int(Mode::FixedServers) << u"10.0.0.5:3128"_s << u""_s << u"*.local, intranet --remote-debugging-port=1"_s
        << QByteArrayList{"--proxy-server=10.0.0.5:3128",
                          "--proxy-bypass-list=*.local,intranet--remote-debugging-port=1"};
    QTest::newRow("fixed without a server") << int(Mode::FixedServers) << u" "_s << u""_s << u""_s << QByteArrayList{};
}

void TestDiagnosticsText::startSwitches()
{
    QFETCH(int, mode);
    QFETCH(QString, server);
    QFETCH(QString, pacUrl);
    QFETCH(QString, bypass);
    QFETCH(QByteArrayList, switches);
    browser::ProxyStartup s;
    s.mode = browser::ProxyStartup::Mode(mode);
    s.server = server;
    s.pacUrl = pacUrl;
    s.bypassList = bypass;
    QCOMPARE(s.switches(), switches);
    for (const QByteArray &sw : s.switches())
        QVERIFY2(!sw.contains(' '), sw.constData());
}

void TestDiagnosticsText::startEntriesReadBack()
{
    browser::ProxyStartup s;
    s.mode = browser::ProxyStartup::Mode::FixedServers;
    s.server = u"socks4://10.0.0.5:1080"_s;
    s.bypassList = u"*.local"_s;
    s.maxConnections = 12;
    QHash<QString, QString> file;
    for (const auto &[name, value] : s.entries())
        if (!value.isEmpty()) file.insert(name.toLower(), value);
    QCOMPARE(file.size(), 4); // no PAC entry
    const auto read = [&file](const QString &name) { return file.value(name.toLower()); };
    QVERIFY(browser::ProxyStartup::read(read) == s);
    // Out of range connections and an unknown mode are not taken.
    file.insert(u"proxymaxconnections"_s, u"500"_s);
    QCOMPARE(browser::ProxyStartup::read(read).maxConnections, 32);
    file.insert(u"proxystartmode"_s, u"sideways"_s);
    QVERIFY(browser::ProxyStartup::read(read) == browser::ProxyStartup());
}

void TestDiagnosticsText::descriptionHasNoPassword()
{
    ProxyPreferences p;
    p.type = ProxyPreferences::Type::FixedServers;
    p.scheme = ProxyPreferences::Scheme::Socks4;
    p.server = u"10.0.0.5"_s;
    p.port = 1080;
    p.username = u"agent"_s;
    p.password = u"pw-never-shown"_s;
    p.bypassList = u"*.local"_s;
    p.maxConnections = 12;
    p.headerName = u"X-Desk"_s;
    p.headerValue = u"7"_s;
    const QJsonObject d = p.description();
    QVERIFY(!QJsonDocument(d).toJson().contains("pw-never-shown"));
    QCOMPARE(d.value(u"passwordSet"_s).toBool(), true);
    QCOMPARE(d.value(u"type"_s).toString(), u"fixed_servers"_s);
    QCOMPARE(d.value(u"scheme"_s).toString(), u"socks4"_s);
    QCOMPARE(d.value(u"username"_s).toString(), u"agent"_s);
    QCOMPARE(d.value(u"maxConnectionsPerProxy"_s).toInt(), 12);
    QCOMPARE(d.value(u"maxConnectionsPerProxyApplied"_s).toBool(), false);
    QCOMPARE(d.value(u"customHeaderName"_s).toString(), u"X-Desk"_s);
    QCOMPARE(d.value(u"waitingForNextStart"_s).toArray(), (QJsonArray{u"scheme"_s, u"bypassList"_s}));
    p.password.clear();
    QCOMPARE(p.description().value(u"passwordSet"_s).toBool(), false);
    // The system's settings wait for the next start only in a run that began with proxy switches.
    p.type = ProxyPreferences::Type::System;
    QCOMPARE(p.waitingForStart(false), QStringList());
    QCOMPARE(p.waitingForStart(true), QStringList{u"type"_s});
    QCOMPARE(p.description(true).value(u"waitingForNextStart"_s).toArray(), QJsonArray{u"type"_s});
}

QTEST_APPLESS_MAIN(TestDiagnosticsText)
#include "tst_diagnostics_text.moc"
