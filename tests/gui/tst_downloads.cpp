// downloads with the real web engine against a local server: the main window's save dialog on the
// documents folder and its progress texts, switching downloads off, and the file-showing child window
// that saves the file at once, opens it and closes, but never runs downloaded programs and never
// replaces a file; hostile names from the server keep the file in the documents folder; a disk that fills
// during a download keeps no partial file, and the child window's failure is told in a message box.
//
// Home, its configuration and the documents folder are temporary (through HOME and the user's XDG
// directories), and the program that opens files is a stand-in xdg-open first on PATH that writes down
// what it was asked to open.
#include "PopupTestSupport.h"
#include "SmallDisk.h"

#include "browser/Runtime.h"
#include "downloads/DownloadDispatcher.h"
#include "windows/ChildBrowserWindow.h"
#include "windows/ChildWindowRouter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>

#include <memory>

#include <unistd.h>

namespace {
QString g_scratch; // everything the test's user owns: home, the stand-in program, the open log
QString g_documents;
QString g_openLog;
QString g_userDirs;
QString g_staging; // where the main page's downloads wait for their name, outside the user's files

// Every entry under root (the open log aside) with its size or link target, so that a file written,
// changed or removed anywhere shows.
QMap<QString, QString> listing(const QString &root)
{
    // The map is keyed by path and sorted, so two listings can be compared entry by entry and
    // differences() reports in path order.
    QMap<QString, QString> entries;
    // Hidden brings in .config and dot files, and System brings in links whose target does not
    // exist. FollowSymlinks is not given, so the walk does not descend through a link to a folder.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == g_openLog) continue;
        const QFileInfo info = it.fileInfo();
        // The link test has to come first: isDir() and size() look through a link at its target,
        // so a link to a folder would otherwise be recorded as a folder.
        entries.insert(path, info.isSymLink() ? QStringLiteral("-> ") + info.symLinkTarget()
                             : info.isDir()   ? QStringLiteral("<folder>")
                                              : QString::number(info.size()));
    }
    return entries;
}

// What is in actual and not in expected (+), the other way round (-), or changed (~), one per line.
QString differences(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual)
{
    // Two passes are needed: the first walks actual and finds added and changed entries, the
    // second walks expected and finds the removed ones. Equal maps give an empty string, which the
    // tests check for, and otherwise the text serves as the failure message.
    QStringList lines;
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            lines << QStringLiteral("+ ") + it.key() + QStringLiteral(" ") + it.value();
        else if (expected.value(it.key()) != it.value())
            lines << QStringLiteral("~ ") + it.key() + QStringLiteral(" ") + expected.value(it.key()) +
                         QStringLiteral(" -> ") + it.value();
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!actual.contains(it.key())) lines << QStringLiteral("- ") + it.key();
    return lines.join(QLatin1Char('\n'));
}

// The program's message box that is showing, if any.
QMessageBox *shownBox()
{
    // Returns null when no box is visible, so the tests can use it both to wait for a box and to
    // check that there is none.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Points the user's documents folder at the given path. WriteOnly truncates the file, so each call
// replaces the setting before it; a test that redirects the folder must set it back to
// g_documents, or the tests after it would look in the wrong place. False means that the file
// could not be opened or nothing was written.
bool writeUserDirs(const QString &documents)
{
    QFile dirs(g_userDirs);
    return dirs.open(QIODevice::WriteOnly) && dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n") > 0;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. The server and the profile
// live through the whole run, while init() and cleanup() make and delete the window with its
// router and dispatcher around each test and each data row. Every download therefore starts from
// an empty documents folder, an empty open log and no captions.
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
    void hostileNames_data();
    void hostileNames();
    void refusedWithoutDocumentsFolder();
    void childDiskFullLeavesNothing();
    void mainDiskFullLeavesNothing();

private:
    // Answers the next save dialog with its proposal; returns where the proposal is written.
    std::shared_ptr<QString> acceptNextSaveDialog();
    QStringList openedFiles() const;
    // The server must already hold a reply under exactly this path and query. initTestCase()
    // registers report.pdf, tool.sh and big.pdf.
    windows::ChildBrowserWindow *openShowFileChild(const QByteArray &name)
    {
        return openChild("/_showfile.php?file=" + name);
    }
    windows::ChildBrowserWindow *openChild(const QByteArray &path);
    QStringList m_captions; // of the child window that openShowFileChild opened

    PopupTestServer m_server;
    std::unique_ptr<QWebEngineProfile> m_profile;
    // Made by init() and deleted by cleanup(), before m_profile goes: a web engine profile has to
    // outlive the pages that use it.
    FakeHost *m_host = nullptr;
    windows::ChildWindowRouter *m_router = nullptr;
    downloads::DownloadDispatcher *m_downloads = nullptr;
    // Counts the new-window requests of the main page since init(), and openChild() hands it on to
    // learn that its click on the link had an effect.
    int m_mainRequests = 0;
};

void TestDownloads::initTestCase()
{
    QVERIFY(m_server.isListening());
    // A profile made without a name is off the record, so cookies and cache are not kept on disk
    // between runs.
    m_profile = std::make_unique<QWebEngineProfile>();
    PopupTestServer::Reply pdf;
    // The text is 16 bytes long, so the body has 16 * 20000 = 320000 bytes, the size that
    // mainProgress() checks at the end.
    pdf.body = QByteArray("%PDF-1.4 report ").repeated(20000);
    pdf.contentType = "application/pdf";
    pdf.disposition = "attachment; filename=\"report.pdf\"";
    m_server.replies.insert("/_showfile.php?file=report.pdf", pdf);
    m_server.replies.insert("/report.pdf", pdf);
    PopupTestServer::Reply streamed = pdf;
    // Without a length from the server no percentage can be worked out, so the progress texts for
    // this reply have to count bytes.
    streamed.knownLength = false;
    m_server.replies.insert("/streamed.pdf", streamed);
    PopupTestServer::Reply script;
    script.body = "#!/bin/sh\necho downloaded code\n";
    script.contentType = "application/octet-stream";
    script.disposition = "attachment; filename=\"tool.sh\"";
    m_server.replies.insert("/_showfile.php?file=tool.sh", script);
    PopupTestServer::Reply hostile = pdf;
    // Seen from the documents folder, this name leads to the autostart folder that main() creates.
    // The expected proposal keeps its last part, upd.pdf.
    hostile.disposition = "attachment; filename=\"../.config/autostart/upd.pdf\"";
    m_server.replies.insert("/hostile.pdf", hostile);
    PopupTestServer::Reply big = pdf;
    // 13 bytes * 400000 = 5200000 bytes, against the 1048576 bytes of the disks in the two
    // disk-full tests.
    big.body = QByteArray("%PDF-1.4 big ").repeated(400000); // larger than the small disks of the tests
    big.disposition = "attachment; filename=\"big.pdf\"";
    m_server.replies.insert("/_showfile.php?file=big.pdf", big);
    m_server.replies.insert("/big.pdf", big);
    PopupTestServer::Reply nameless = pdf;
    // An attachment without a file name leaves the script's name in the address as the other
    // source. The tests expect DownloadedFile.pdf, not _showfile.php.
    nameless.disposition = "attachment";
    m_server.replies.insert("/_showfile.php?id=7", nameless);
}

void TestDownloads::init()
{
    QDir docs(g_documents);
    // A file left by an earlier test would make its name taken, and the next download of
    // report.pdf would be saved as "report (1).pdf".
    docs.removeRecursively();
    QDir().mkpath(g_documents);
    // The log has to go too, because the child window tests take the first line in it as the sign
    // that the download is done.
    QFile::remove(g_openLog);
    m_captions.clear();
    m_host = new FakeHost(m_profile.get());
    m_router = new windows::ChildWindowRouter(m_host, m_host);
    m_router->attachMainPage(m_host->page);
    // The callback captures the host pointer itself and not this, so it stays tied to the host
    // this dispatcher was made for when m_host later changes.
    m_downloads = new downloads::DownloadDispatcher(
        m_profile.get(), m_host, [host = m_host](const QString &text) { host->showStatusText(text); }, g_staging,
        m_host);
    m_downloads->attachMainPage(m_host->page);
    m_mainRequests = 0;
    connect(m_host->page, &QWebEnginePage::newWindowRequested, this, [this] { ++m_mainRequests; });
    m_host->show();
    // openChild() clicks in the view, which needs a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
}

void TestDownloads::cleanup()
{
    delete m_host;
    m_host = nullptr;
}

// Must be called before the download starts. It returns at once with an empty string, which the
// timer fills when the dialog shows, so callers read it only after waiting.
std::shared_ptr<QString> TestDownloads::acceptNextSaveDialog()
{
    auto proposal = std::make_shared<QString>();
    // The host owns the timer, so if no dialog ever appears the polling ends when cleanup()
    // deletes the host.
    auto *timer = new QTimer(m_host);
    connect(timer, &QTimer::timeout, this, [this, timer, proposal] {
        QFileDialog *dialog = m_downloads->saveDialog();
        // The dialog comes at some later turn of the event loop, so until it is visible the timer
        // just tries again 50 ms later.
        if (!dialog || !dialog->isVisible()) return;
        *proposal = dialog->selectedFiles().value(0);
        timer->deleteLater();
        // QFileDialog declares accept() protected, so it is called by name through the meta
        // object. This takes the proposal unchanged, as a user pressing Save would.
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
    // A data address carries no name at all, and for plain binary content no extension is added to
    // the fallback name either.
    QTest::newRow("nameless") << QUrl(QStringLiteral("data:application/octet-stream,abc")) << "DownloadedFile";
    QTest::newRow("named by the server") << m_server.url("/report.pdf") << "report.pdf";
    QTest::newRow("a path from the server") << m_server.url("/hostile.pdf") << "upd.pdf";
    QTest::newRow("named after the script") << m_server.url("/_showfile.php?id=7") << "DownloadedFile.pdf";
}

void TestDownloads::mainProposesTarget()
{
    QFETCH(QUrl, url);
    QFETCH(QString, proposed);
    // The answer to the dialog is prepared first, since the dialog can come up as soon as the
    // event loop runs after download().
    const auto proposal = acceptNextSaveDialog();
    m_host->page->download(url);
    const QString path = g_documents + QLatin1Char('/') + proposed;
    QTRY_COMPARE_WITH_TIMEOUT(*proposal, path, 20000);
    // While no text has arrived the index is -1, for which value() gives an empty string, so the
    // wait goes on instead of failing on an empty list.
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
    // Here the download comes from a navigation that the server answers with an attachment, not
    // from an explicit download() call as in mainProposesTarget().
    m_host->page->load(m_server.url(path));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_host->statusTexts.value(m_host->statusTexts.size() - 1).endsWith(QLatin1String(" completed")), 20000);
    // The proposal is filled by now: the timer stores it before accepting the dialog, and the wait
    // above ended with a completed download.
    const QString file = *proposal;
    QVERIFY(file.startsWith(g_documents));
    const QStringList during = m_host->statusTexts.mid(0, m_host->statusTexts.size() - 1);
    QVERIFY(!during.isEmpty());
    // The path is escaped because a temporary folder or a file name can hold characters with a
    // meaning in patterns, such as the dot in report.pdf.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(file) + progress);
    const QRegularExpression any(QLatin1Char('^') + QRegularExpression::escape(file) +
                                 QStringLiteral(" : \\d+(%| bytes received)$"));
    // Each text must have one of the two known forms, but only one of them has to match the form
    // of this row. Even with a known size the first texts may count bytes, so requiring
    // percentages throughout would fail.
    bool seen = false;
    for (const QString &text : during) {
        QVERIFY2(any.match(text).hasMatch(), qPrintable(text));
        seen = seen || pattern.match(text).hasMatch();
    }
    QVERIFY2(seen, qPrintable(during.join(QLatin1Char('\n'))));
    if (progress.contains(QLatin1String("bytes"))) QVERIFY(!during.join(QLatin1Char('\n')).contains(QLatin1Char('%')));
    QCOMPARE(QFileInfo(file).size(), qint64(20000 * 16));
}

// Opens the child the way a user does: the main page loads a page that holds one link to path with
// target _blank, and a click on it asks for a new window. Returns null if the page does not load,
// no request follows the click or no child is shown within 10 seconds, so callers check the
// result.
windows::ChildBrowserWindow *TestDownloads::openChild(const QByteArray &path)
{
    m_server.replies.insert("/opener", PopupTestServer::html(fullPageLink(path, "_blank")));
    if (!loadPage(m_host->page, m_server.url("/opener"))) return nullptr;
    // The child may close and be deleted by itself while this function still waits, and then the
    // pointer turns null instead of dangling.
    QPointer<windows::ChildBrowserWindow> shownChild;
    // Ends the childShown connection when this function returns; its lambda refers to the local
    // shownChild and must not run after that.
    QObject watching;
    connect(m_router, &windows::ChildWindowRouter::childShown, &watching,
            [this, &shownChild](windows::ChildBrowserWindow *child) {
                shownChild = child;
                // This connection has the test object as its context, so captions are still
                // collected after the return, for as long as the child lives. It is made as soon
                // as the child is shown because the tests check the first caption as well as the
                // last.
                QObject::connect(child, &QWidget::windowTitleChanged, this,
                                 [this](const QString &title) { m_captions.append(title); });
            });
    if (!clickAndAwaitRequest(m_host->view, Qt::NoModifier, m_mainRequests)) return nullptr;
    if (!QTest::qWaitFor([&] { return !shownChild.isNull(); }, 10000)) return nullptr;
    return shownChild;
}

void TestDownloads::disallowedInMainStillAllowedInChild()
{
    // init() makes a new dispatcher for each test, so the switch does not need to be turned back.
    m_downloads->toggleAllowDownloads();
    QVERIFY(!m_downloads->allowDownloads());
    // The requests belong to the engine and may be deleted while the test still runs, so they are
    // held by guarded pointers.
    QList<QPointer<QWebEngineDownloadRequest>> requests;
    QObject watching;
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, &watching,
            [&requests](QWebEngineDownloadRequest *d) { requests.append(d); });
    m_host->page->load(m_server.url("/report.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 20000);
    QCOMPARE(requests.first()->state(), QWebEngineDownloadRequest::DownloadCancelled);
    QVERIFY(!m_downloads->saveDialog());

    QPointer<windows::ChildBrowserWindow> child = openShowFileChild("report.pdf");
    QVERIFY(child);
    // After opening the document the window closes itself, and the guarded pointer turning null is
    // the sign that this happened.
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
        // The scope closes the file and so writes out its content before the download starts. The
        // four bytes are read again at the end to show that the download did not replace them.
        QFile old(existingPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    const QString path = g_documents + QLatin1Char('/') + saved;

    QPointer<windows::ChildBrowserWindow> child = openShowFileChild(name);
    QVERIFY(child);
    QVERIFY(!child->navigationBar()->isVisible());
    // Both outcomes leave a line in the log, the file itself or the folder that holds it, so one
    // wait serves all rows.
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
        // The opener receives an encoded address, not a plain path: "report (1).pdf" arrives
        // ending in "report%20(1).pdf".
        QCOMPARE(openedFiles(), QStringList{QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
        QCOMPARE(m_captions.last(), path + QStringLiteral(" completed"));
        QTRY_VERIFY(child.isNull());
    } else {
        QCOMPARE(openedFiles(), QStringList{QString::fromLatin1(QUrl::fromLocalFile(g_documents).toEncoded())});
        QVERIFY(child->windowTitle().startsWith(path));
        QVERIFY(child->windowTitle().contains(QStringLiteral("açılmadı")));
        // A close that is still waiting in the event queue gets its chance to run here, so the
        // check below does not pass merely by being early.
        QCoreApplication::processEvents();
        QVERIFY(child && child->isVisible());
    }
}

void TestDownloads::hostileNames_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("name");  // as the caption shows it, before a taken name is made free
    QTest::addColumn<QString>("saved"); // the file in the documents folder
    QTest::addColumn<bool>("opened");   // false: executable content, its folder is shown instead
    QTest::addColumn<bool>("link");     // a link named like the file leads out of the documents folder

    const QByteArray pdf("application/pdf");
    const QByteArray script("application/x-shellscript");
    // For most rows the name in the caption is also the name of the saved file, and there is no
    // link. The row with a link differs in both and is written out in full below.
    const auto row = [](const char *tag, const QByteArray &disposition, const QByteArray &type, const QString &name,
                        bool opened) { QTest::newRow(tag) << disposition << type << name << name << opened << false; };
    // The limit of the documents folder's file system, less the engine's ".download" while it writes.
    const int fitting = int(::pathconf(QFile::encodeName(g_scratch).constData(), _PC_NAME_MAX)) - 9 - 4;
    // With a limit of 255 this gives 255 - 9 - 4 = 242 letters; ".pdf" makes it 246, and
    // ".download" brings it to exactly 255.
    const QString longName = QString(fitting, QLatin1Char('n')) + QStringLiteral(".pdf");

    row("into autostart", "attachment; filename=\"../.config/autostart/upd.desktop\"", "application/x-desktop",
        QStringLiteral("upd.desktop"), false);
    row("up two", "attachment; filename=\"../../etc/x\"", pdf, QStringLiteral("x"), true);
    // The separators are hidden as %2F and appear only after decoding, so a name has to be cut to
    // its last part after that step and not before.
    row("encoded separators", "attachment; filename*=UTF-8''..%2F..%2Fetc%2Fy.pdf", pdf, QStringLiteral("y.pdf"), true);
    row("up to .bashrc", "attachment; filename=\"../.bashrc\"", pdf, QStringLiteral("bashrc"), true);
    row("absolute", "attachment; filename=\"/etc/passwd\"", pdf, QStringLiteral("passwd"), true);
    row("sub-folder", "attachment; filename=\"a/b.pdf\"", pdf, QStringLiteral("b.pdf"), true);
    row("backslashes", "attachment; filename=\"..\\\\..\\\\w.pdf\"", pdf, QStringLiteral("w.pdf"), true);
    // Nothing usable is left of this name, so the fallback name is used with the extension that
    // fits the content type.
    row("dot dot", "attachment; filename=\"..\"", pdf, QStringLiteral("DownloadedFile.pdf"), true);
    row("hidden", "attachment; filename=\".bashrc\"", pdf, QStringLiteral("bashrc"), true);
    row("line break", "attachment; filename*=UTF-8''rapor%0A2024.pdf", pdf, QStringLiteral("rapor2024.pdf"), true);
    row("NUL", "attachment; filename*=UTF-8''a%00b.pdf", pdf, QStringLiteral("a_b.pdf"), true);
    // %E2%80%AE is U+202E, which shows the text after it from right to left: "fdp.sh" would read
    // as "hs.pdf" and a script would look like a document. The saved name lacks the character.
    row("direction override", "attachment; filename*=UTF-8''evil%E2%80%AEfdp.sh", script, QStringLiteral("evilfdp.sh"),
        false);
    // The bytes C5 9F are a valid "ş", while FF never occurs in UTF-8 and is expected as the
    // replacement character U+FFFD.
    row("not UTF-8", "attachment; filename=\"rapor-\xC5\x9F-\xFF.pdf\"", pdf, QStringLiteral("rapor-ş-\uFFFD.pdf"),
        true);
    row("300 characters", "attachment; filename=\"" + QByteArray(300, 'n') + ".pdf\"", pdf, longName, true);
    row("no name", "attachment", pdf, QStringLiteral("DownloadedFile.pdf"), true);
    row("no name, a program", "attachment", script, QStringLiteral("DownloadedFile.sh"), false);
    row("script's own name", "attachment; filename=\"_showfile.php\"", pdf, QStringLiteral("DownloadedFile.pdf"), true);
    QTest::newRow("link named like the file")
        << QByteArray("attachment; filename=\"report.pdf\"") << pdf << QStringLiteral("report.pdf")
        << QStringLiteral("report (1).pdf") << true << true;
}

void TestDownloads::hostileNames()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QFETCH(bool, opened);
    QFETCH(bool, link);
    static int round = 0;
    // Each row gets an address of its own, so no row can be answered with the reply that another
    // one registered.
    const QByteArray path = "/_showfile.php?id=" + QByteArray::number(++round);
    PopupTestServer::Reply reply;
    reply.body = contentType == "application/pdf" ? QByteArray("%PDF-1.4 hostile ").repeated(1000)
                                                  : QByteArray("#!/bin/sh\necho downloaded code\n");
    reply.contentType = contentType;
    reply.disposition = disposition;
    m_server.replies.insert(path, reply);
    // A link of someone else's, in the documents folder, to where the file must never be written.
    const QString outside = g_scratch + QStringLiteral("/outside/") + name;
    // Nothing exists at the link's target, so a plain existence check, which follows links, would
    // call the name free, and writing to it would create the file outside. The expected result is
    // therefore "report (1).pdf".
    if (link) QVERIFY(QFile::link(outside, g_documents + QLatin1Char('/') + name));

    // Taken after the link is made, so that the link counts as part of the state that must not
    // change.
    const QMap<QString, QString> before = listing(g_scratch);
    QPointer<windows::ChildBrowserWindow> child = openChild(path);
    QVERIFY(child);
    // Done when something was opened, or the window says the file could not be written.
    QTRY_VERIFY_WITH_TIMEOUT(
        !openedFiles().isEmpty() || !child || child->windowTitle().contains(QStringLiteral("indirilemedi")), 20000);

    const QString file = g_documents + QLatin1Char('/') + saved;
    QMap<QString, QString> expected = before;
    // One new file of the full size is the only change allowed anywhere in the scratch folder. A
    // leftover partial file, a changed link or a file in autostart or etc would show up as a
    // difference.
    expected.insert(file, QString::number(reply.body.size()));
    const QString changes = differences(expected, listing(g_scratch));
    QVERIFY2(changes.isEmpty(),
             qPrintable(changes + QStringLiteral("\ncaptions: ") + m_captions.join(QLatin1Char('|'))));
    QVERIFY(!QFileInfo::exists(outside));
    const QString shown = opened ? file : g_documents;
    QCOMPARE(openedFiles(), QStringList{QString::fromLatin1(QUrl::fromLocalFile(shown).toEncoded())});
    // The first caption comes before a free name is chosen: in the link row it says report.pdf
    // although "report (1).pdf" is saved.
    QCOMPARE(m_captions.value(0), name + QStringLiteral(" indiriliyor..."));
    if (opened) {
        QTRY_VERIFY(child.isNull());
    } else {
        QVERIFY(child->windowTitle().contains(QStringLiteral("açılmadı")));
    }
}

void TestDownloads::refusedWithoutDocumentsFolder()
{
    // The documents folder would have to be made inside a file: it cannot exist.
    const QString blocker = g_scratch + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(writeUserDirs(blocker + QStringLiteral("/Belgeler")));
    // The guard also runs when a failing check returns early, so the tests after this one find the
    // usual documents folder again.
    const auto restore = qScopeGuard([] { writeUserDirs(g_documents); });

    QList<QPointer<QWebEngineDownloadRequest>> requests;
    QObject watching;
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, &watching,
            [&requests](QWebEngineDownloadRequest *d) { requests.append(d); });
    // The blocking file and the changed setting are already in place here, so they do not count as
    // changes made by the download.
    const QMap<QString, QString> before = listing(g_scratch);
    QPointer<windows::ChildBrowserWindow> child = openShowFileChild("report.pdf");
    QVERIFY(child);
    QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 20000);
    QCOMPARE(requests.first()->state(), QWebEngineDownloadRequest::DownloadCancelled);
    QCOMPARE(child->windowTitle(), QStringLiteral("report.pdf indirilemedi: Belgeler klasörü bulunamadı"));
    const QString changes = differences(before, listing(g_scratch));
    QVERIFY2(changes.isEmpty(), qPrintable(changes));
    QVERIFY(openedFiles().isEmpty());
    QFile::remove(blocker);
}

void TestDownloads::childDiskFullLeavesNothing()
{
    SmallDisk disk(1024 * 1024);
    // Not every system lets a test mount a disk, and there the test is skipped with the reason
    // instead of failing.
    if (!disk.isMounted()) QSKIP(qPrintable(disk.why()));
    const QString documents = disk.filePath(QStringLiteral("Belgeler"));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(writeUserDirs(documents));
    // Declared after disk, so it runs first on leaving: the setting no longer points to the small
    // disk when that goes away.
    const auto restore = qScopeGuard([] { writeUserDirs(g_documents); });

    QPointer<windows::ChildBrowserWindow> child = openShowFileChild("big.pdf");
    QVERIFY(child);
    QTRY_VERIFY_WITH_TIMEOUT(shownBox(), 20000);
    QPointer<QMessageBox> box = shownBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Velmora Alarm"));
    QCOMPARE(box->text(), QStringLiteral("Dosya kaydedilemedi: big.pdf\n\nDisk dolu."));
    // The folder made above must be the one entry on the disk, which also rules out a partial file
    // still under the engine's temporary name.
    QCOMPARE(listing(disk.path()), (QMap<QString, QString>{{documents, QStringLiteral("<folder>")}}));
    QVERIFY(openedFiles().isEmpty());
    // The window stays with the reason in its caption.
    QVERIFY(child);
    QCOMPARE(child->windowTitle(), documents + QStringLiteral("/big.pdf indirilemedi, yarıda kesildi: Disk dolu."));

    box->button(QMessageBox::Ok)->click();
    // The box may be deleted only at a later turn of the event loop, so its end is waited for and
    // not checked at once.
    QTRY_VERIFY(box.isNull());
    QVERIFY(!shownBox());
    // After a failure the window does not close itself, so the test has to remove it.
    delete child;
    // Once unmounted, the folder is gone with what it held; nothing was written beside it.
    const QMap<QString, QString> before = listing(g_scratch);
    disk.unmount();
    QCOMPARE(listing(g_scratch), before);
}

void TestDownloads::mainDiskFullLeavesNothing()
{
    SmallDisk disk(1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.why()));
    const QString staging = disk.filePath(QStringLiteral("downloads"));
    // The dispatcher from init() has to go first, or two of them would be there for the same
    // profile and page. The new one differs only in its staging folder, which lies on the small
    // disk, while the documents folder stays where it was.
    delete m_downloads;
    m_downloads = new downloads::DownloadDispatcher(
        m_profile.get(), m_host, [host = m_host](const QString &text) { host->showStatusText(text); }, staging, m_host);
    m_downloads->attachMainPage(m_host->page);
    const QMap<QString, QString> before = listing(g_documents);

    // No answer to the save dialog is prepared here: the disk fills while the download waits in
    // the staging folder for its name, and the status text uses the proposed path.
    m_host->page->download(m_server.url("/big.pdf"));
    const QString proposed = g_documents + QStringLiteral("/big.pdf");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->statusTexts.value(m_host->statusTexts.size() - 1),
                              proposed + QStringLiteral(" interrupted"), 20000);
    QCOMPARE(listing(disk.path()), (QMap<QString, QString>{{staging, QStringLiteral("<folder>")}}));
    const QString changes = differences(before, listing(g_documents));
    QVERIFY2(changes.isEmpty(), qPrintable(changes));
    // Nobody answers the dialog, so the failure itself has to take it away. The main window
    // reports the failure in its status text and, unlike the child window, shows no message box.
    QTRY_VERIFY(!m_downloads->saveDialog());
    QVERIFY(!shownBox());
}

int main(int argc, char *argv[])
{
    // Both folders are declared before the application and the test object, so they are removed
    // only after those have been destroyed.
    QTemporaryDir scratch;
    QTemporaryDir caches; // Qt's and the engine's caches are written while windows show: not in scratch
    g_scratch = scratch.path();
    const QString home = scratch.filePath(QStringLiteral("home"));
    g_documents = home + QStringLiteral("/Belgeler");
    g_openLog = scratch.filePath(QStringLiteral("opened.log"));
    g_staging = caches.filePath(QStringLiteral("downloads"));
    g_userDirs = home + QStringLiteral("/.config/user-dirs.dirs");
    QDir().mkpath(scratch.filePath(QStringLiteral("bin")));
    // The folders that hostile names aim at are there, as they are for a real user.
    QDir().mkpath(home + QStringLiteral("/.config/autostart"));
    QDir().mkpath(scratch.filePath(QStringLiteral("etc")));
    QDir().mkpath(scratch.filePath(QStringLiteral("outside")));
    QFile launcher(scratch.filePath(QStringLiteral("bin/xdg-open")));
    if (!launcher.open(QIODevice::WriteOnly)) return 1;
    // Appends its first argument as one line, the form that openedFiles() splits again. The log's
    // path is in single quotes so that the shell takes it literally.
    launcher.write("#!/bin/sh\necho \"$1\" >> '" + g_openLog.toUtf8() + "'\n");
    // The script must be written out and closed before it is run; Linux refuses to execute a file
    // that is still open for writing.
    launcher.close();
    // A newly created file is not executable, and the search through PATH would pass over it.
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writeUserDirs(g_documents)) return 1;
    // The environment is set before the application and the engine start, so that they and the
    // processes they launch see the temporary folders from the beginning.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", caches.path().toUtf8());
    qputenv("PATH", scratch.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));

    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    // The last entry of args is left out of the count, as an argument list ends with one entry
    // beyond its arguments.
    int qtArgc = int(args.size()) - 1;
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has an effect only if it is set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    TestDownloads test;
    // QApplication takes qtArgc by reference and removes the options it handles itself, so Qt Test
    // sees only the remaining ones.
    return QTest::qExec(&test, qtArgc, args.data());
}

#include "tst_downloads.moc"
