// Downloads with the real web engine against a local server: the main window's save dialog on the
// documents folder and its progress texts, switching downloads off, and the file-showing child window
// that saves the file at once, opens it and closes, but never runs downloaded programs and never
// replaces a file.
//
// The documents folder is a temporary one (through the user's XDG directories), and the program that
// opens files is a stand-in xdg-open first on PATH that writes down what it was asked to open.
#include "PopupTestSupport.h"

#include "browser/Runtime.h"
#include "popups/TDownloads.h"
#include "popups/TK_NewBlank.h"
#include "popups/TPopupRouter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>

#include <memory>

namespace {
QString g_documents;
QString g_openLog;
} // namespace

class TestDownloads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void mainProposesTarget_data();
    void mainProposesTarget();
    void mainProgress_data();
    void mainProgress();
    void disallowedInMainStillAllowedInChild();
    void childSavesAndOpens_data();
    void childSavesAndOpens();

private:
    // Answers the next save dialog with its proposal; returns where the proposal is written.
    std::shared_ptr<QString> acceptNextSaveDialog();
    QStringList openedFiles() const;
    TK_NewBlank *openShowFileChild(const QByteArray &name);
    QStringList m_captions; // of the child window that openShowFileChild opened

    PopupTestServer m_server;
    std::unique_ptr<QWebEngineProfile> m_profile;
    FakeHost *m_host = nullptr;
    TPopupRouter *m_router = nullptr;
    TDownloads *m_downloads = nullptr;
    int m_mainRequests = 0;
};

void TestDownloads::initTestCase()
{
    QVERIFY(m_server.isListening());
    m_profile = std::make_unique<QWebEngineProfile>();
    PopupTestServer::Reply pdf;
    pdf.body = QByteArray("%PDF-1.4 report ").repeated(20000);
    pdf.contentType = "application/pdf";
    pdf.disposition = "attachment; filename=\"report.pdf\"";
    m_server.replies.insert("/_showfile.php?file=report.pdf", pdf);
    m_server.replies.insert("/report.pdf", pdf);
    PopupTestServer::Reply streamed = pdf;
    streamed.knownLength = false;
    m_server.replies.insert("/streamed.pdf", streamed);
    PopupTestServer::Reply script;
    script.body = "#!/bin/sh\necho downloaded code\n";
    script.contentType = "application/octet-stream";
    script.disposition = "attachment; filename=\"tool.sh\"";
    m_server.replies.insert("/_showfile.php?file=tool.sh", script);
}

void TestDownloads::init()
{
    QDir docs(g_documents);
    docs.removeRecursively();
    QDir().mkpath(g_documents);
    QFile::remove(g_openLog);
    m_captions.clear();
    m_host = new FakeHost(m_profile.get());
    m_router = new TPopupRouter(m_host, m_host);
    m_router->attachMainPage(m_host->page);
    m_downloads = new TDownloads(m_host, m_host);
    m_downloads->attachMainPage(m_host->page);
    m_mainRequests = 0;
    connect(m_host->page, &QWebEnginePage::newWindowRequested, this, [this] { ++m_mainRequests; });
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
}

void TestDownloads::cleanup()
{
    delete m_host;
    m_host = nullptr;
}

std::shared_ptr<QString> TestDownloads::acceptNextSaveDialog()
{
    auto proposal = std::make_shared<QString>();
    auto *timer = new QTimer(m_host);
    connect(timer, &QTimer::timeout, this, [this, timer, proposal] {
        QFileDialog *dialog = m_downloads->saveDialog();
        if (!dialog || !dialog->isVisible()) return;
        *proposal = dialog->selectedFiles().value(0);
        timer->deleteLater();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start(50);
    return proposal;
}

QStringList TestDownloads::openedFiles() const
{
    QFile log(g_openLog);
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestDownloads::mainProposesTarget_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("nameless") << QUrl(QStringLiteral("data:application/octet-stream,abc")) << "DownloadedFile";
    QTest::newRow("named by the server") << m_server.url("/report.pdf") << "report.pdf";
}

void TestDownloads::mainProposesTarget()
{
    QFETCH(QUrl, url);
    QFETCH(QString, proposed);
    const auto proposal = acceptNextSaveDialog();
    m_host->page->download(url);
    const QString path = g_documents + QLatin1Char('/') + proposed;
    QTRY_COMPARE_WITH_TIMEOUT(*proposal, path, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_host->statusTexts.value(m_host->statusTexts.size() - 1),
                              path + QStringLiteral(" completed"), 20000);
    QVERIFY(QFile::exists(path));
}

void TestDownloads::mainProgress_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("progress"); // pattern of the texts while the download runs, once the size is known
    QTest::newRow("known size") << QByteArray("/report.pdf") << " : \\d+%$";
    QTest::newRow("unknown size") << QByteArray("/streamed.pdf") << " : \\d+ bytes received$";
}

void TestDownloads::mainProgress()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, progress);
    const auto proposal = acceptNextSaveDialog();
    m_host->page->load(m_server.url(path));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_host->statusTexts.value(m_host->statusTexts.size() - 1).endsWith(QLatin1String(" completed")), 20000);
    const QString file = *proposal;
    QVERIFY(file.startsWith(g_documents));
    const QStringList during = m_host->statusTexts.mid(0, m_host->statusTexts.size() - 1);
    QVERIFY(!during.isEmpty());
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(file) + progress);
    const QRegularExpression any(QLatin1Char('^') + QRegularExpression::escape(file) +
                                 QStringLiteral(" : \\d+(%| bytes received)$"));
    bool seen = false;
    for (const QString &text : during) {
        QVERIFY2(any.match(text).hasMatch(), qPrintable(text));
        seen = seen || pattern.match(text).hasMatch();
    }
    QVERIFY2(seen, qPrintable(during.join(QLatin1Char('\n'))));
    if (progress.contains(QLatin1String("bytes"))) QVERIFY(!during.join(QLatin1Char('\n')).contains(QLatin1Char('%')));
    QCOMPARE(QFileInfo(file).size(), qint64(20000 * 16));
}

TK_NewBlank *TestDownloads::openShowFileChild(const QByteArray &name)
{
    m_server.replies.insert("/opener", PopupTestServer::html(fullPageLink("/_showfile.php?file=" + name, "_blank")));
    if (!loadPage(m_host->page, m_server.url("/opener"))) return nullptr;
    QPointer<TK_NewBlank> shownChild;
    QObject watching;
    connect(m_router, &TPopupRouter::childShown, &watching, [this, &shownChild](TK_NewBlank *child) {
        shownChild = child;
        QObject::connect(child, &QWidget::windowTitleChanged, this,
                         [this](const QString &title) { m_captions.append(title); });
    });
    if (!clickUntilRequested(m_host->view, Qt::NoModifier, m_mainRequests)) return nullptr;
    if (!QTest::qWaitFor([&] { return !shownChild.isNull(); }, 10000)) return nullptr;
    return shownChild;
}

void TestDownloads::disallowedInMainStillAllowedInChild()
{
    m_downloads->Allowdownloads1Click();
    QVERIFY(!m_downloads->AllowDownloads());
    QList<QPointer<QWebEngineDownloadRequest>> requests;
    QObject watching;
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, &watching,
            [&requests](QWebEngineDownloadRequest *d) { requests.append(d); });
    m_host->page->load(m_server.url("/report.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 20000);
    QCOMPARE(requests.first()->state(), QWebEngineDownloadRequest::DownloadCancelled);
    QVERIFY(!m_downloads->saveDialog());

    QPointer<TK_NewBlank> child = openShowFileChild("report.pdf");
    QVERIFY(child);
    QTRY_VERIFY_WITH_TIMEOUT(child.isNull(), 20000);
    QVERIFY(QFile::exists(g_documents + QStringLiteral("/report.pdf")));
    QVERIFY(m_host->statusTexts.isEmpty()); // the child's download is not the main window's
}

void TestDownloads::childSavesAndOpens_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("existing"); // a file of that name is in the documents folder already
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("opened"); // false: not opened, its folder is shown and the window stays
    QTest::newRow("document") << QByteArray("report.pdf") << false << "report.pdf" << true;
    QTest::newRow("name taken") << QByteArray("report.pdf") << true << "report (1).pdf" << true;
    QTest::newRow("program") << QByteArray("tool.sh") << false << "tool.sh" << false;
}

void TestDownloads::childSavesAndOpens()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, existing);
    QFETCH(QString, saved);
    QFETCH(bool, opened);
    const QString existingPath = g_documents + QLatin1Char('/') + QString::fromLatin1(name);
    if (existing) {
        QFile old(existingPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    const QString path = g_documents + QLatin1Char('/') + saved;

    QPointer<TK_NewBlank> child = openShowFileChild(name);
    QVERIFY(child);
    QVERIFY(!child->navigationBar()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!openedFiles().isEmpty(), 20000);
    QCOMPARE(m_captions.value(0), QString::fromLatin1(name) + QStringLiteral(" indiriliyor..."));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), m_server.replies.value("/_showfile.php?file=" + name).body.size());
    if (existing) {
        QFile old(existingPath);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("kept"));
    }
    if (opened) {
        QCOMPARE(openedFiles(), QStringList{QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
        QCOMPARE(m_captions.last(), path + QStringLiteral(" completed"));
        QTRY_VERIFY(child.isNull());
    } else {
        QCOMPARE(openedFiles(), QStringList{QString::fromLatin1(QUrl::fromLocalFile(g_documents).toEncoded())});
        QVERIFY(child->windowTitle().startsWith(path));
        QVERIFY(child->windowTitle().contains(QStringLiteral("açılmadı")));
        QCoreApplication::processEvents();
        QVERIFY(child && child->isVisible());
    }
}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    g_documents = scratch.filePath(QStringLiteral("Belgeler"));
    g_openLog = scratch.filePath(QStringLiteral("opened.log"));
    QDir().mkpath(scratch.filePath(QStringLiteral("bin")));
    QDir().mkpath(scratch.filePath(QStringLiteral("config")));
    QFile launcher(scratch.filePath(QStringLiteral("bin/xdg-open")));
    if (!launcher.open(QIODevice::WriteOnly)) return 1;
    launcher.write("#!/bin/sh\necho \"$1\" >> '" + g_openLog.toUtf8() + "'\n");
    launcher.close();
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile dirs(scratch.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly)) return 1;
    dirs.write("XDG_DOCUMENTS_DIR=\"" + g_documents.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
    qputenv("PATH", scratch.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));

    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    TestDownloads test;
    return QTest::qExec(&test, qtArgc, args.data());
}

#include "tst_downloads.moc"
