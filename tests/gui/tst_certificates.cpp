// Certificate handling against real TLS servers (openssl s_server) on 127.0.0.1: loading the user's
// client certificates, the certificate dialog and the certificate the server then sees, going on
// without one, requests that offer none, pages that go away, and refused server certificates.
//
// The servers' certificates come from a test CA that the engine does not trust. The program
// refuses every certificate error, so the test trusts its own server key another way: main() puts
// --ignore-certificate-errors-spki-list with that key's hash into the engine's switches before the
// engine starts (the test's process only). Every other server certificate, such as the
// self-signed one, still fails validation.
#include "prompts/CertificateDialog.h"
#include "prompts/CertificatePrompts.h"

#include "browser/Runtime.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>
#include <optional>

namespace {

// Points at a local of main(), which stays alive until qExec() has returned, so the helpers below
// can use it without a null check once main() has set it.
QTemporaryDir *g_dir = nullptr; // made in main(), before the engine reads its switches

QString path(const QString &name)
{
    return g_dir->filePath(name);
}

// Runs the tool to its end inside the temporary directory, so bare names such as ca.pem in the
// arguments resolve there, while absolute paths still work.
bool openssl(const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(g_dir->path());
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished() is also false when the program could not be started. The exit code means
    // something only after a normal exit, so the crash check comes before it.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "openssl" << args.join(QLatin1Char(' ')) << p.readAllStandardError();
        return false;
    }
    return true;
}

// The file is closed when f goes out of scope, so an openssl process started afterwards reads the
// complete contents.
bool writeFile(const QString &name, const QByteArray &data)
{
    QFile f(path(name));
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A key and a certificate signed by the test CA with the given extensions.
bool makeSigned(const QString &name, const QString &subject, int days, const QByteArray &extensions)
{
    // Each step reads what the one before it wrote: the extension file, then the key and signing
    // request, then the certificate. The extensions are passed at signing because x509 -req does
    // not take them over from the request by default. The CA files must exist already.
    return writeFile(name + QStringLiteral(".ext"), extensions) &&
           openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                    QStringLiteral("-out"), name + QStringLiteral(".csr"), QStringLiteral("-subj"), subject}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-days"), QString::number(days), QStringLiteral("-extfile"),
                    name + QStringLiteral(".ext"), QStringLiteral("-out"), name + QStringLiteral(".pem")});
}

// The CA, the servers' certificates and two client certificates; "certs" holds the client
// certificates as the user would keep them: one PKCS#12 file without a password, one PEM pair.
bool makeCertificates()
{
    // The certificate names the address the test loads, so its unknown issuer is what is left to
    // fail validation.
    const QString selfSigned = QStringLiteral("subjectAltName=IP:127.0.0.1");
    // The chain stops at the first failure, and its order matters: ca.pem and ca.key come before
    // the makeSigned() calls that sign with them, and the certs directory before the files put
    // into it. QFile::copy() does not overwrite, which is no obstacle in a fresh directory. The
    // client certificates run 40 and 400 days, so their lines in the dialog differ in date as well
    // as in name.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"),
                    QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=Velmora Test CA"),
                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
           makeSigned(QStringLiteral("srv"), QStringLiteral("/CN=127.0.0.1"), 30,
                      "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n") &&
           makeSigned(QStringLiteral("alpha"), QStringLiteral("/CN=Velmora Client Alpha"), 40,
                      "extendedKeyUsage=clientAuth\n") &&
           makeSigned(QStringLiteral("beta"), QStringLiteral("/CN=Velmora Client Beta"), 400,
                      "extendedKeyUsage=clientAuth\n") &&
           openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    QStringLiteral("self.key"), QStringLiteral("-out"), QStringLiteral("self.pem"),
                    QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), selfSigned}) &&
           QDir(g_dir->path()).mkpath(QStringLiteral("certs")) &&
           openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                    QStringLiteral("alpha.pem"), QStringLiteral("-inkey"), QStringLiteral("alpha.key"),
                    QStringLiteral("-out"), QStringLiteral("certs/alpha.p12"), QStringLiteral("-passout"),
                    QStringLiteral("pass:")}) &&
           QFile::copy(path(QStringLiteral("beta.pem")), path(QStringLiteral("certs/beta.crt"))) &&
           QFile::copy(path(QStringLiteral("beta.key")), path(QStringLiteral("certs/beta.key")));
}

// base64 of the SHA-256 of the server key's SubjectPublicKeyInfo, as the engine's switch wants it.
QByteArray serverSpkiHash()
{
    // For an RSA key, toDer() on the public key gives the SubjectPublicKeyInfo structure itself,
    // so it can be hashed directly; the 32 bytes of the digest become 44 base64 characters.
    // srv.pem has to be written first, since a file that cannot be opened gives an empty result.
    QFile f(path(QStringLiteral("srv.pem")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QSslCertificate cert(f.readAll());
    return QCryptographicHash::hash(cert.publicKey().toDer(), QCryptographicHash::Sha256).toBase64();
}

// Listening on port 0 lets the system pick an unused port. The probe closes on return, which
// s_server needs in order to bind the same port itself.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One openssl s_server with the -www status page, stopped by its own process id.
class TlsServer {
public:
    enum ClientCert { NoClientCert, OptionalClientCert, RequiredClientCert };

    // Returns true only once the server has printed ACCEPT, so that a page loaded afterwards finds
    // the port open. A true result from waitForStarted() alone would say no more than that the
    // process exists.
    bool start(const QString &cert, const QString &key, ClientCert clientCert)
    {
        m_port = freePort();
        QStringList args{QStringLiteral("s_server"),
                         QStringLiteral("-accept"),
                         QStringLiteral("127.0.0.1:%1").arg(m_port),
                         QStringLiteral("-cert"),
                         path(cert),
                         QStringLiteral("-key"),
                         path(key),
                         QStringLiteral("-CAfile"),
                         path(QStringLiteral("ca.pem")),
                         QStringLiteral("-www")};
        // The two options differ only in case: -verify asks for a certificate and goes on without
        // one, -Verify ends the handshake if none comes. The 1 is the depth of the accepted chain,
        // enough for client certificates signed directly by the CA. With NoClientCert neither is
        // given and the server sends no request.
        if (clientCert == OptionalClientCert) args << QStringLiteral("-verify") << QStringLiteral("1");
        if (clientCert == RequiredClientCert) args << QStringLiteral("-Verify") << QStringLiteral("1");
        // With both streams merged, the ACCEPT line is found whichever of them it is written to.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("openssl"), args);
        if (!m_process.waitForStarted(10000)) return false;
        QByteArray out;
        // Output can arrive in pieces, for example "ACC" and then "EPT", so the search covers all
        // text gathered so far. The loop also ends when the process exits or stays silent for 10
        // seconds; that limit applies to each wait, not to the whole start.
        while (!out.contains("ACCEPT") && m_process.waitForReadyRead(10000))
            out += m_process.readAll();
        return out.contains("ACCEPT");
    }
    // Waiting after the kill lets the process end before m_process is destroyed; destroying a
    // QProcess that still runs gives a warning.
    ~TlsServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(m_port)); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// A fresh profile per test, so that the engine remembers no earlier certificate decision.
struct Browser {
    // Certificates are loaded, the page attached and the spy connected before the caller starts a
    // load, so neither a certificate request nor a loadFinished signal can come too early to be
    // noticed.
    explicit Browser(bool withCertificates = true)
        : profile(std::make_unique<QWebEngineProfile>()), prompts(profile.get(), &window),
          page(std::make_unique<QWebEnginePage>(profile.get()))
    {
        window.resize(400, 300);
        window.show();
        if (withCertificates) loaded = prompts.loadCertificateFolder(path(QStringLiteral("certs")));
        prompts.attach(page.get());
        spy = std::make_unique<QSignalSpy>(page.get(), &QWebEnginePage::loadFinished);
    }
    // Clearing the certificates also answers an open request, as the "program closes" row below
    // checks, so a test that fails with the dialog still up does not leave it to the next one. The
    // page is deleted here while its profile still exists, as the engine requires.
    ~Browser()
    {
        prompts.clearCertificates();
        page.reset();
    }
    QString text()
    {
        // The script's answer may arrive after the wait below has given up. The callback holds its
        // own reference to the result, so it then writes to living memory and not to a local that
        // is gone. The optional tells an empty page text from no answer yet.
        auto result = std::make_shared<std::optional<QString>>();
        page->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                            [result](const QVariant &v) { *result = v.toString(); });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000)) return QStringLiteral("(no answer)");
        return **result;
    }

    // The members are initialised in this order, whatever the constructor's list says: prompts
    // needs the window and the profile, and page needs the profile. Destruction runs backwards, so
    // the profile outlives both. Moving a member can break this.
    QWidget window;
    std::unique_ptr<QWebEngineProfile> profile;
    prompts::CertificatePrompts prompts;
    std::unique_ptr<QWebEnginePage> page;
    std::unique_ptr<QSignalSpy> spy;
    int loaded = 0;
};

// Null when no modal widget is active or when it is of another type, so the result serves directly
// as the condition of a timed wait.
prompts::CertificateDialog *shownForm()
{
    return qobject_cast<prompts::CertificateDialog *>(QApplication::activeModalWidget());
}

// The click goes to the viewport because that is where a list receives its mouse events, and
// visualItemRect() uses the viewport's coordinates. The row must exist, since item() returns null
// otherwise.
void clickLine(prompts::CertificateDialog *form, int row)
{
    QListWidget *list = form->certificateList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QSslCertificate certificateFile(const QString &name)
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? QSslCertificate(f.readAll()) : QSslCertificate();
}

// Holds the messages of the current test function or data row only, because init() empties it
// before each of them.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;
// Messages are passed on after being recorded, so they still reach the handler that was installed
// before, and with it the test output.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previousHandler) g_previousHandler(type, context, message);
}

} // namespace

class TestCertificates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void loadCertificateFolder_data();
    void loadCertificateFolder();
    void dialogListsCertificatesAndServerSeesTheChosenOne();
    void goingOnWithoutCertificate_data();
    void goingOnWithoutCertificate();
    void emptyStoreShowsNoDialog();
    void requestAnsweredWhenItsPageGoesAway();
    void certificateErrorIsLoggedAndRefused();
};

void TestCertificates::initTestCase()
{
    // main() has prepared the files; a failed check here makes QTest skip the test functions
    // instead of letting each one fail for the same reason.
    QVERIFY(g_dir && g_dir->isValid());
    QVERIFY(QFile::exists(path(QStringLiteral("certs/alpha.p12"))));
    g_previousHandler = qInstallMessageHandler(captureLog);
    // The certificate-error line is information, off unless turned on.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.certificates.info=true"));
}

void TestCertificates::init()
{
    g_log.clear();
}

void TestCertificates::cleanupTestCase()
{
    // Puts the old handler back, so messages logged while main() winds up no longer go through
    // captureLog().
    qInstallMessageHandler(g_previousHandler);
}

void TestCertificates::loadCertificateFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("loaded");

    // Runs after initTestCase(), when the certificate files are known to exist.
    auto read = [](const QString &name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("PKCS#12 without password")
        << QStringLiteral("a.p12") << read(QStringLiteral("certs/alpha.p12")) << 1;
    // There is no both.key beside this file, so the key has to be found in the same file as the
    // certificate.
    QTest::newRow("PEM with its key inside")
        << QStringLiteral("both.pem") << read(QStringLiteral("beta.pem")) + read(QStringLiteral("beta.key")) << 1;
    QTest::newRow("not PKCS#12") << QStringLiteral("junk.pfx") << QByteArray("not a certificate") << 0;
    // The contents stay empty because the test has openssl write this file itself.
    QTest::newRow("PKCS#12 with password") << QStringLiteral("locked.p12") << QByteArray() << 0;
    // No lonely.key lies next to it, unlike beta.crt in the certs folder, which has its beta.key.
    QTest::newRow("certificate without key") << QStringLiteral("lonely.crt") << read(QStringLiteral("beta.pem")) << 0;
    QTest::newRow("empty PEM") << QStringLiteral("empty.pem") << QByteArray() << 0;
}

void TestCertificates::loadCertificateFolder()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(int, loaded);

    // Each row gets a folder with one file in it, so the count that comes back belongs to that
    // file alone.
    QTemporaryDir folder;
    const QString file = folder.filePath(fileName);
    if (fileName == QLatin1String("locked.p12")) {
        // openssl works in the shared directory, where it finds alpha.pem and alpha.key, but the
        // output path is absolute and so lands in this row's folder.
        QVERIFY(openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                         QStringLiteral("alpha.pem"), QStringLiteral("-inkey"), QStringLiteral("alpha.key"),
                         QStringLiteral("-out"), file, QStringLiteral("-passout"), QStringLiteral("pass:secret")}));
    } else {
        // f closes at the end of this block, which flushes the contents before the folder is read.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    QWebEngineProfile profile;
    prompts::CertificatePrompts prompts(&profile, nullptr);
    QCOMPARE(prompts.loadCertificateFolder(folder.path()), loaded);
    // The returned number is checked against the profile's own store, so a certificate counted but
    // not added, or added but not counted, fails the row.
    QCOMPARE(profile.clientCertificateStore()->certificates().size(), loaded);
    if (loaded == 0) {
        // A rejected file must be named in the log with its full path. That path contains the
        // row's own temporary folder, so a line about another file cannot match.
        const bool logged =
            std::any_of(g_log.cbegin(), g_log.cend(), [&](const QString &line) { return line.contains(file); });
        QVERIFY2(logged, qPrintable(g_log.join(QLatin1Char('\n'))));
    }
}

void TestCertificates::dialogListsCertificatesAndServerSeesTheChosenOne()
{
    TlsServer server;
    QVERIFY(server.start(QStringLiteral("srv.pem"), QStringLiteral("srv.key"), TlsServer::RequiredClientCert));
    Browser browser;
    QCOMPARE(browser.loaded, 2);
    browser.page->load(server.url());

    QTRY_VERIFY_WITH_TIMEOUT(shownForm(), 20000);
    prompts::CertificateDialog *form = shownForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Select a certificate"));
    QCOMPARE(form->size(), QSize(612, 441));

    // Two lines, in the store's order: name, " - ", "Valid until : ", the expiry as a short date.
    QStringList expected;
    // Leads from a line's text back to its certificate, so the test can tell which one it clicked
    // without knowing the store's order.
    QHash<QString, QSslCertificate> byLine;
    for (const QString &file : {QStringLiteral("alpha.pem"), QStringLiteral("beta.pem")}) {
        const QSslCertificate cert = certificateFile(file);
        // The expiry is turned into local time before the date is taken, because the day can
        // differ: 23:30 UTC is already the next day two hours east of it.
        expected << cert.subjectInfo(QSslCertificate::CommonName).value(0) + QStringLiteral(" - Valid until : ") +
                        QLocale().toString(cert.expiryDate().toLocalTime().date(), QLocale::ShortFormat);
        byLine.insert(expected.last(), cert);
    }
    QStringList lines;
    for (int i = 0; i < form->certificateList()->count(); ++i)
        lines << form->certificateList()->item(i)->text();
    // Compared as sets because the order is the store's. A set hides repeats, so alpha, beta, beta
    // would pass here; the size check after it catches that.
    QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
    QCOMPARE(lines.size(), 2);

    QVERIFY(!form->selectButton()->isEnabled());
    // With no line chosen the button is disabled, and clicking it must leave the form open.
    QTest::mouseClick(form->selectButton(), Qt::LeftButton);
    QVERIFY(shownForm() == form);
    // The second line is chosen on purpose: a form that handed over the first certificate
    // regardless would fail the comparison at the end.
    clickLine(form, 1);
    QVERIFY(form->selectButton()->isEnabled());
    QTest::mouseClick(form->selectButton(), Qt::LeftButton);

    QVERIFY(browser.spy->wait(20000));
    QVERIFY(browser.spy->last().first().toBool());
    // The status page ends with the certificate the server received, in PEM.
    const QString text = browser.text();
    // fromData() picks the PEM blocks out of the surrounding text, so the whole page can be passed
    // in. Exactly one certificate must be found.
    const QList<QSslCertificate> seen = QSslCertificate::fromData(text.toLatin1(), QSsl::Pem);
    QVERIFY2(seen.size() == 1, qPrintable(text.right(500)));
    QCOMPARE(seen.first(), byLine.value(lines.at(1)));
    QVERIFY(!browser.prompts.hasPendingRequest());
}

void TestCertificates::goingOnWithoutCertificate_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("required");

    // A server that only asks shows the page without a certificate; one that insists ends the handshake.
    QTest::newRow("Cancel") << QStringLiteral("cancel") << false;
    QTest::newRow("close box") << QStringLiteral("close") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
    QTest::newRow("Cancel, certificate required") << QStringLiteral("cancel") << true;
    QTest::newRow("Cancel after choosing a line") << QStringLiteral("choose-cancel") << false;
    // "clear" is matched by no comparison in the test and takes its final else branch; a new
    // action needs a branch of its own there.
    QTest::newRow("program closes") << QStringLiteral("clear") << false;
}

void TestCertificates::goingOnWithoutCertificate()
{
    QFETCH(QString, action);
    QFETCH(bool, required);

    TlsServer server;
    QVERIFY(server.start(QStringLiteral("srv.pem"), QStringLiteral("srv.key"),
                         required ? TlsServer::RequiredClientCert : TlsServer::OptionalClientCert));
    Browser browser;
    browser.page->load(server.url());
    QTRY_VERIFY_WITH_TIMEOUT(shownForm(), 20000);
    prompts::CertificateDialog *form = shownForm();
    // Becomes null when the dialog is deleted, which shows that it is really gone and not just
    // hidden. The plain pointer must not be used after that.
    QPointer<prompts::CertificateDialog> guard(form);

    if (action == QLatin1String("cancel")) {
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    } else if (action == QLatin1String("close")) {
        form->close();
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(form, Qt::Key_Escape);
    } else if (action == QLatin1String("choose-cancel")) {
        // A line that was chosen and then cancelled must not be sent; the page text checked at the
        // end shows whether it was.
        clickLine(form, 0);
        QVERIFY(form->selectButton()->isEnabled());
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    } else {
        // No button is pressed here: clearing the certificates must close the form and answer the
        // request by itself, or the load would not finish.
        browser.prompts.clearCertificates();
    }

    QVERIFY(browser.spy->wait(20000));
    // Retried because the dialog may be deleted a little later, from the event loop.
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!browser.prompts.hasPendingRequest());
    if (required) {
        QVERIFY(!browser.spy->last().first().toBool());
    } else {
        QVERIFY(browser.spy->last().first().toBool());
        const QString text = browser.text();
        // A successful load alone would not be enough, as it would also succeed if a certificate
        // had been sent; this sentence is the server's own statement that it got none.
        QVERIFY2(text.contains(QStringLiteral("no client certificate available")), qPrintable(text));
    }
}

void TestCertificates::emptyStoreShowsNoDialog()
{
    TlsServer server;
    QVERIFY(server.start(QStringLiteral("srv.pem"), QStringLiteral("srv.key"), TlsServer::OptionalClientCert));
    Browser browser(false);
    bool dialogSeen = false;
    // Looks every 10 ms throughout the load, since a dialog that opened and closed again would
    // leave no trace afterwards. It goes through all top-level widgets, hidden ones included, so a
    // form that is not the active modal widget is found too.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<prompts::CertificateDialog *>(w)) dialogSeen = true;
    });
    watch.start(10);
    browser.page->load(server.url());
    QVERIFY(browser.spy->wait(20000));
    QVERIFY(browser.spy->last().first().toBool());
    QVERIFY(!dialogSeen);
    QVERIFY(browser.text().contains(QStringLiteral("no client certificate available")));
}

void TestCertificates::requestAnsweredWhenItsPageGoesAway()
{
    TlsServer server;
    QVERIFY(server.start(QStringLiteral("srv.pem"), QStringLiteral("srv.key"), TlsServer::RequiredClientCert));
    Browser browser;
    browser.page->load(server.url());
    QTRY_VERIFY_WITH_TIMEOUT(shownForm(), 20000);
    QPointer<prompts::CertificateDialog> form(shownForm());
    // The spy is dropped along with the page it watches; the second half of the test uses a spy of
    // its own.
    browser.spy.reset();
    // The page is deleted while its request is still open. The form must disappear and the request
    // count as answered without any click.
    browser.page.reset();
    QTRY_VERIFY(form.isNull());
    QVERIFY(!browser.prompts.hasPendingRequest());

    // Requests of a new page of the same profile are asked and answered as before (another server:
    // the engine remembers the answer per server).
    TlsServer other;
    QVERIFY(other.start(QStringLiteral("srv.pem"), QStringLiteral("srv.key"), TlsServer::RequiredClientCert));
    browser.page = std::make_unique<QWebEnginePage>(browser.profile.get());
    // The Browser constructor attached only the first page, so a replacement has to be attached
    // here, before its load starts.
    browser.prompts.attach(browser.page.get());
    QSignalSpy loaded(browser.page.get(), &QWebEnginePage::loadFinished);
    browser.page->load(other.url());
    QTRY_VERIFY_WITH_TIMEOUT(shownForm(), 20000);
    clickLine(shownForm(), 0);
    QTest::mouseClick(shownForm()->selectButton(), Qt::LeftButton);
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.last().first().toBool());
}

void TestCertificates::certificateErrorIsLoggedAndRefused()
{
    TlsServer server;
    // The accepted key hash is that of srv.key, so this server's different key is not covered by
    // it. The server asks for no client certificate, so no form is expected either.
    QVERIFY(server.start(QStringLiteral("self.pem"), QStringLiteral("self.key"), TlsServer::NoClientCert));
    Browser browser;
    browser.page->load(server.url());
    QVERIFY(browser.spy->wait(20000));
    QVERIFY(!browser.spy->last().first().toBool());
    const QString line = QStringLiteral("Certificate error code:%1 - URL:%2")
                             .arg(int(QWebEngineCertificateError::CertificateAuthorityInvalid))
                             .arg(server.url().toString());
    // contains() on a string list compares whole entries, so the message must match this text
    // exactly, from the code to the URL with its port.
    QVERIFY2(g_log.contains(line), qPrintable(g_log.join(QLatin1Char('\n'))));
    // The word belongs to the server's status page, so its absence shows that nothing from the
    // refused server was displayed.
    QVERIFY(!browser.text().contains(QStringLiteral("Ciphers")));
    QVERIFY(!shownForm());
}

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last: the files remain until the application and the test
    // object are gone, and are then removed.
    QTemporaryDir dir;
    g_dir = &dir;
    if (!dir.isValid() || !makeCertificates()) return 2;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Added to flags already set in the environment, with a space to separate them. It has to
    // happen before the engine starts, as the switches are read then.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --ignore-certificate-errors-spki-list=" + serverSpkiHash());

    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    // The last entry of the vector is not counted as an argument: four entries give a count of 3.
    // QApplication keeps a reference to this variable and to the array, so both must outlive it.
    int qtArgc = int(args.size()) - 1;
    // This attribute takes effect only if it is set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    TestCertificates test;
    // QApplication removes the arguments it handles itself and lowers qtArgc to match, so QTest
    // sees the remaining ones. The result is 0 when every test passes.
    return QTest::qExec(&test, qtArgc, args.data());
}

#include "tst_certificates.moc"
