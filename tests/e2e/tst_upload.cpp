// A file with Turkish letters in its name reaches the page whole, whatever locale the session gives the
// program: the real program, its own file dialog answered on the keyboard as a user answers it. The dialog
// speaks the session's language where the program has a catalogue for it, else Turkish.
#include "ProgramHarness.h"
#include "gui/WebEngineTest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace e2e;
using namespace Qt::Literals::StringLiterals;

namespace {

void xdotool(const QStringList &args)
{
    runTool(u"xdotool"_s, args);
}

// The page's file input fills it; the page logs the chosen file's name (URI-encoded), size and SHA-256.
const QByteArray uploadPage = QByteArrayLiteral(
    "<!doctype html><html><head><meta charset=utf-8></head><body style='margin:0'>"
    "<input type=file id=f style='display:block;width:100vw;height:100vh'><script>"
    "document.getElementById('f').addEventListener('change', async (e) => {"
    " const file = e.target.files[0];"
    " if (!file) { console.log('velmora-test file none'); return; }"
    " const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await file.arrayBuffer()));"
    " const hex = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');"
    " console.log('velmora-test file ' + encodeURIComponent(file.name) + ' ' + file.size + ' ' + hex); });"
    "</script></body></html>");

} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_x.ok()); }
    void turkishFileName_data();
    void turkishFileName();
    void dialogLanguage_data();
    void dialogLanguage();

private:
    // Starts the program on the upload page with only these locale variables and clicks the page until its
    // file dialog opens and is active.
    void openDialog(Program &program, const TestPageServer &server, const QStringList &locale, XWindow *dialog);

    X11 m_x;
};

void TestUpload::openDialog(Program &program, const TestPageServer &server, const QStringList &locale, XWindow *dialog)
{
    QProcessEnvironment env = program.process().processEnvironment();
    for (const QString &name : env.keys())
        if (name == u"LANG"_s || name == u"LANGUAGE"_s || name.startsWith(u"LC_"_s)) env.remove(name);
    for (const QString &entry : locale)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    const quint32 window = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(server.requested.contains("/"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), window, 10000);

    // The click needs a page that has painted; until the dialog (the program's other window, whatever its
    // caption) opens it is clicked again.
    const QPoint middle = m_x.frameGeometry(window).center();
    const auto other = [&] {
        for (const XWindow &w : m_x.windowsOf(program.pid()))
            if (w.id != window) return w;
        return XWindow{};
    };
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (other().id) return true;
            xdotool({u"mousemove"_s, QString::number(middle.x()), QString::number(middle.y()), u"click"_s, u"1"_s});
            return QTest::qWaitFor([&] { return other().id != 0; }, 2000);
        }(),
        30000);
    *dialog = other();
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), dialog->id, 10000);
}

void TestUpload::turkishFileName_data()
{
    // The locale variables the session gives the program (all others removed).
    QTest::addColumn<QStringList>("locale");
    QTest::addRow("no locale") << QStringList{};
    QTest::addRow("LC_ALL=C") << QStringList{u"LANG=tr_TR.UTF-8"_s, u"LC_ALL=C"_s};
    QTest::addRow("a locale never generated") << QStringList{u"LANG=tr_TR.UTF-8"_s};
}

void TestUpload::turkishFileName()
{
    QFETCH(QStringList, locale);
    QTemporaryDir files;
    const QString path = files.filePath(u"ekran görüntüsü.png"_s);
    QByteArray content(150 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const QString expected =
        u"velmora-test file %1 %2 %3"_s.arg(QString::fromLatin1(QUrl::toPercentEncoding(u"ekran görüntüsü.png"_s)))
            .arg(content.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));

    TestPageServer server;
    server.pages["/"] = uploadPage;
    Program program(server.url("/"), false);
    XWindow dialog;
    openDialog(program, server, locale, &dialog);
    if (QTest::currentTestFailed()) return;
    // Turkish in each: the program's own language.
    QCOMPARE(dialog.name, u"Aç"_s);
    // The dialog's name field has the focus: the whole path typed there, then Enter.
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, path});
    // A completion list that the dialog opened meanwhile takes an Enter for itself: Enter until the dialog goes.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!m_x.isViewable(dialog.id)) return true;
            xdotool({u"key"_s, u"Return"_s});
            return QTest::qWaitFor([&] { return !m_x.isViewable(dialog.id); }, 2000);
        }(),
        20000);
    QTRY_VERIFY2_WITH_TIMEOUT(program.stderrText().contains(u"velmora-test file "_s),
                              qPrintable(program.stderrText().right(1500)), 20000);
    const QString line = program.stderrText().section(u"velmora-test file "_s, 1).section(u'\n', 0, 0);
    QCOMPARE(u"velmora-test file "_s + line.trimmed(), expected);
    // The renderer lived on: the page was never reloaded.
    QCOMPARE(server.requested.count("/"), 1);
}

void TestUpload::dialogLanguage_data()
{
    // The session's language decides where the program has a catalogue for it. The test machine lacks these
    // locales: the session's language counts all the same.
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QString>("caption");
    QTest::addRow("English") << QStringList{u"LANG=en_US.UTF-8"_s} << u"Open"_s;
    QTest::addRow("English after a language without a catalogue")
        << QStringList{u"LANG=de_DE.UTF-8"_s, u"LANGUAGE=de:en"_s} << u"Open"_s;
    QTest::addRow("Turkish before English") << QStringList{u"LANG=en_US.UTF-8"_s, u"LANGUAGE=tr:en"_s} << u"Aç"_s;
}

void TestUpload::dialogLanguage()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, caption);
    TestPageServer server;
    server.pages["/"] = uploadPage;
    Program program(server.url("/"), false);
    XWindow dialog;
    openDialog(program, server, locale, &dialog);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(dialog.name, caption);
}

QTEST_MAIN(TestUpload)
#include "tst_upload.moc"
