// The names downloads are given: a plain name that stays in its folder whatever the server suggests, the
// engine's address fallback told from a name of the server's, free names beside taken ones and links, and the
// check that a path is written straight into the documents folder.
#include "downloads/DownloadFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineDownloadRequest>

using namespace Qt::Literals::StringLiterals;

// Checks the static helpers of DownloadFiles that turn what a server or the engine suggests into a
// name and a path on disk. Qt Test runs each _data slot first, then the slot of the same name once
// per row, which fetches the columns, calls the helper and compares the answer. The name tests
// only pass strings; the two path tests build real files and links in a temporary folder made anew
// for each row. No state passes from one row to the next, so rows can be added or moved freely.
class TestDownloadNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void safeFileName_data();
    void safeFileName();
    void nameFromServer_data();
    void nameFromServer();
    void freePath_data();
    void freePath();
    void directlyIn_data();
    void directlyIn();
    void interruptReasonText_data();
    void interruptReasonText();
};

namespace {

// 246 bytes plus the nine of the ".download" suffix make 255, so the intermediate file beside a
// name of full length still fits where names may have 255 bytes.
constexpr int MaxBytes = 246;

QString repeated(const QString &text, int times)
{
    return text.repeated(times);
}

// Creates an empty file, closed when the QFile goes out of scope. A failing QVERIFY2 returns from
// this helper only: the failure is recorded, but the calling test runs on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

void TestDownloadNames::safeFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<bool>("fromServer");
    QTest::addColumn<QString>("safe");
    const QString pdf = u"application/pdf"_s;

    QTest::newRow("plain") << u"rapor.pdf"_s << pdf << true << u"rapor.pdf"_s;
    QTest::newRow("Turkish") << u"müşteri ödeme.pdf"_s << pdf << true << u"müşteri ödeme.pdf"_s;
    // The é is the single byte E9 in Latin-1, which is no valid UTF-8 before a dot. The name has
    // to stay as it is, unlike the rows below whose letters hold a valid UTF-8 sequence.
    QTest::newRow("Latin-1 letters") << u"café.pdf"_s << pdf << true << u"café.pdf"_s;
    // The type is PDF, yet ".desktop" stays: an extension the server gave is not replaced by the
    // type's.
    QTest::newRow("up into autostart") << u"../.config/autostart/upd.desktop"_s << pdf << true << u"upd.desktop"_s;
    QTest::newRow("up two") << u"../../etc/x"_s << pdf << true << u"x"_s;
    QTest::newRow("absolute") << u"/etc/passwd"_s << pdf << true << u"passwd"_s;
    QTest::newRow("sub-folder") << u"a/b.pdf"_s << pdf << true << u"b.pdf"_s;
    QTest::newRow("backslashes") << u"..\\..\\w.pdf"_s << pdf << true << u"w.pdf"_s;
    // An empty last segment is passed over, so the name comes from the segment before the slash.
    QTest::newRow("trailing slash") << u"x.pdf/"_s << pdf << true << u"x.pdf"_s;
    QTest::newRow("dot dot") << u".."_s << pdf << true << u"DownloadedFile.pdf"_s;
    QTest::newRow("dots only, text") << u"..."_s << u"text/plain"_s << true << u"DownloadedFile.txt"_s;
    QTest::newRow("separators only") << u"/\\/"_s << pdf << true << u"DownloadedFile.pdf"_s;
    QTest::newRow("empty, unknown type") << QString() << u"application/octet-stream"_s << true << u"DownloadedFile"_s;
    QTest::newRow("type with parameters")
        << QString() << u"text/plain; charset=utf-8"_s << true << u"DownloadedFile.txt"_s;
    QTest::newRow("hidden") << u".bashrc"_s << pdf << true << u"bashrc"_s;
    // Blanks and dots alternate at the front, so stripping one kind and then the other once would
    // still leave a hidden name.
    QTest::newRow("hidden behind blanks and dots") << u" . .gizli.pdf  "_s << pdf << true << u"gizli.pdf"_s;
    QTest::newRow("line breaks and controls") << u"a\r\n\tb\u2028c\u0085d\u007F.pdf"_s << pdf << true << u"abcd.pdf"_s;
    // NUL becomes an underscore, while the controls in the row above vanish without a trace.
    QTest::newRow("NUL") << QString(u"a"_s + QChar(0) + u"b.pdf"_s) << pdf << true << u"a_b.pdf"_s;
    // U+202E makes the text after it display from right to left, so this script would be shown as
    // "evilhs.pdf". Without the character the true ending shows.
    QTest::newRow("direction override") << u"evil\u202Efdp.sh"_s << pdf << true << u"evilfdp.sh"_s;
    // The engine's Latin-1 reading of the bytes "rapor-\xC5\x9F-\xFF.pdf" (a valid "ş", then a byte that
    // is no UTF-8).
    QTest::newRow("bytes that are not UTF-8")
        << u"rapor-\u00C5\u009F-\u00FF.pdf"_s << pdf << true << u"rapor-ş-\uFFFD.pdf"_s;
    // C3 96 is the UTF-8 form of Ö, read here as two Latin-1 characters; the name is put back
    // together from the bytes.
    QTest::newRow("UTF-8 read as Latin-1") << u"\u00C3\u0096deme.pdf"_s << pdf << true << u"Ödeme.pdf"_s;
    // Half a surrogate pair has no UTF-8 form, so it is replaced before the name becomes bytes.
    QTest::newRow("unpaired surrogate") << QString(u"a"_s + QChar(0xD800) + u"b.pdf"_s) << pdf << true
                                        << u"a\uFFFDb.pdf"_s;
    // With fromServer false the suggestion is dropped whole, its ".php" too, and only the type
    // decides the extension.
    QTest::newRow("address fallback") << u"_showfile.php"_s << pdf << false << u"DownloadedFile.pdf"_s;
    QTest::newRow("address fallback, no type") << u"download"_s << QString() << false << u"DownloadedFile"_s;

    // The limit covers the extension: 242 letters and the four bytes of ".pdf" make 246. The cut
    // is taken from the stem.
    QTest::newRow("300 characters") << repeated(u"n"_s, 300) + u".pdf"_s << pdf << true
                                    << repeated(u"n"_s, MaxBytes - 4) + u".pdf"_s;
    // The limit counts bytes: 121 letters of two bytes are 242, and ".pdf" fills it to 246.
    QTest::newRow("long, two-byte characters")
        << repeated(u"ş"_s, 200) + u".pdf"_s << pdf << true << repeated(u"ş"_s, (MaxBytes - 4) / 2) + u".pdf"_s;
    // 60 four-byte characters and ".pdf" are 244 bytes; a 61st would not fit, and is not cut in half.
    QTest::newRow("long, four-byte characters")
        << repeated(u"😀"_s, 100) + u".pdf"_s << pdf << true << repeated(u"😀"_s, 60) + u".pdf"_s;
    QTest::newRow("long, no extension") << repeated(u"n"_s, 300) << pdf << true << repeated(u"n"_s, MaxBytes);
    // 301 bytes, 100 of them after the dot. So long an ending is not kept as an extension; the
    // plain cut at 246 leaves 200 n, the dot and 45 e.
    const QString longLast = repeated(u"n"_s, 200) + u"."_s + repeated(u"e"_s, 100);
    QTest::newRow("long text after the last dot") << longLast << pdf << true << longLast.left(MaxBytes);
    QTest::newRow("exactly the limit") << repeated(u"n"_s, MaxBytes - 4) + u".pdf"_s << pdf << true
                                       << repeated(u"n"_s, MaxBytes - 4) + u".pdf"_s;
}

void TestDownloadNames::safeFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, mimeType);
    QFETCH(bool, fromServer);
    QFETCH(QString, safe);
    const QString name = downloads::DownloadFiles::safeFileName(suggested, mimeType, fromServer, MaxBytes);
    QCOMPARE(name, safe);
    // These three checks hold for every row whatever its expected text, so a mistake in the table
    // cannot let a long, hidden or path-like name pass.
    QVERIFY(name.toUtf8().size() <= MaxBytes);
    QVERIFY(!name.startsWith(u'.'));
    QVERIFY(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0)));
}

// Where the name equals the last segment of the address, the rows with a query expect false and
// those without one expect true. A name that differs from the segment, as in the first row, came
// from the server.
void TestDownloadNames::nameFromServer_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("fromServer");
    const QUrl showFile(u"http://127.0.0.1:8765/_showfile.php?id=12"_s);
    QTest::newRow("named by the server") << u"fatura.pdf"_s << showFile << true;
    QTest::newRow("script's name") << u"_showfile.php"_s << showFile << false;
    QTest::newRow("script's name, other case") << u"Indir.PHP"_s << QUrl(u"http://h/Indir.PHP?id=1"_s) << false;
    QTest::newRow("segment without extension") << u"download"_s << QUrl(u"http://h/download?id=7"_s) << false;
    QTest::newRow("file under its name") << u"fatura.pdf"_s << QUrl(u"http://h/files/fatura.pdf"_s) << true;
    QTest::newRow("file under an encoded name")
        << u"fatura 1042.pdf"_s << QUrl(u"http://h/files/fatura%201042.pdf"_s) << true;
    // The engine's placeholder is recognised by its own text, as neither this address nor the next
    // one ends in a segment to compare with.
    QTest::newRow("placeholder") << u"qwe_download"_s << QUrl(u"data:application/octet-stream,abc"_s) << false;
    QTest::newRow("placeholder with the type's extension") << u"qwe_download.pdf"_s << QUrl(u"http://h/"_s) << false;
}

void TestDownloadNames::nameFromServer()
{
    QFETCH(QString, suggested);
    QFETCH(QUrl, url);
    QFETCH(bool, fromServer);
    QCOMPARE(downloads::DownloadFiles::nameFromServer(suggested, url), fromServer);
}

void TestDownloadNames::freePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken"); // how the name is taken: "", "file", "dangling link", "intermediate"
    QTest::addColumn<QString>("free");
    QTest::newRow("free") << u"a.pdf"_s << QString() << u"a.pdf"_s;
    QTest::newRow("file") << u"a.pdf"_s << u"file"_s << u"a (1).pdf"_s;
    // A plain existence check follows the link, finds no target and calls the name free, so the
    // link itself has to be looked at.
    QTest::newRow("dangling link") << u"a.pdf"_s << u"dangling link"_s << u"a (1).pdf"_s;
    QTest::newRow("engine's intermediate file") << u"a.pdf"_s << u"intermediate"_s << u"a (1).pdf"_s;
    // The counter's four bytes come out of the stem: 238 letters, " (1)" and ".pdf" are 246 again.
    QTest::newRow("long name") << repeated(u"n"_s, MaxBytes - 4) + u".pdf"_s << u"file"_s
                               << repeated(u"n"_s, MaxBytes - 8) + u" (1).pdf"_s;
}

void TestDownloadNames::freePath()
{
    QFETCH(QString, name);
    QFETCH(QString, taken);
    QFETCH(QString, free);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The limit depends on the file system that holds the temporary folder. With a smaller one the
    // long row would fail for a reason of its own.
    QVERIFY2(downloads::DownloadFiles::maxNameBytes(dir.path()) >= MaxBytes, "the table assumes names of 255 bytes");
    const QString path = dir.filePath(name);
    if (taken == u"file")
        touch(path);
    else if (taken == u"dangling link")
        QVERIFY(QFile::link(dir.filePath(u"nowhere/a.pdf"_s), path));
    else if (taken == u"intermediate")
        touch(path + u".download"_s);
    QCOMPARE(downloads::DownloadFiles::freePath(path), dir.filePath(free));
}

void TestDownloadNames::directlyIn_data()
{
    QTest::addColumn<QString>("path");   // under the temporary folder
    QTest::addColumn<QString>("folder"); // under the temporary folder
    QTest::addColumn<bool>("directlyIn");
    // No row creates a.pdf: the question is asked about a file that is yet to be written.
    QTest::newRow("file in the folder") << u"Belgeler/a.pdf"_s << u"Belgeler"_s << true;
    QTest::newRow("folder reached through a link") << u"Belgeler/a.pdf"_s << u"docs-link"_s << true;
    QTest::newRow("sub-folder") << u"Belgeler/sub/a.pdf"_s << u"Belgeler"_s << false;
    QTest::newRow("linked folder inside leading out") << u"Belgeler/out-link/a.pdf"_s << u"Belgeler"_s << false;
    QTest::newRow("up and back in") << u"Belgeler/sub/../a.pdf"_s << u"Belgeler"_s << true;
    // The system follows the link first, so ".." leads from elsewhere/deeper to elsewhere. Tidying
    // the path as text would give Belgeler/a.pdf and a wrong yes.
    QTest::newRow("up through a linked folder") << u"Belgeler/out-link/../a.pdf"_s << u"Belgeler"_s << false;
    // The link lies in the folder, but writing to it would land in elsewhere.
    QTest::newRow("the path a link") << u"Belgeler/link.pdf"_s << u"Belgeler"_s << false;
    QTest::newRow("folder missing") << u"Yok/a.pdf"_s << u"Yok"_s << false;
}

void TestDownloadNames::directlyIn()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, directlyIn);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"Belgeler/sub"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"elsewhere/deeper"_s));
    QVERIFY(QFile::link(dir.filePath(u"Belgeler"_s), dir.filePath(u"docs-link"_s)));
    // The link points two levels down so that ".." behind it ends in elsewhere, a folder that
    // exists but is not Belgeler.
    QVERIFY(QFile::link(dir.filePath(u"elsewhere/deeper"_s), dir.filePath(u"Belgeler/out-link"_s)));
    // The target is never created, so this link dangles and can be noticed only by looking at the
    // link itself.
    QVERIFY(QFile::link(dir.filePath(u"elsewhere/a.pdf"_s), dir.filePath(u"Belgeler/link.pdf"_s)));
    QCOMPARE(downloads::DownloadFiles::isDirectlyIn(dir.filePath(path), dir.filePath(folder)), directlyIn);
}

void TestDownloadNames::interruptReasonText_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");

    using R = QWebEngineDownloadRequest;
    QTest::newRow("no space") << int(R::FileNoSpace) << QStringLiteral("Disk dolu.");
    QTest::newRow("file failed") << int(R::FileFailed) << QStringLiteral("Dosya yazılamadı.");
    QTest::newRow("access denied") << int(R::FileAccessDenied) << QStringLiteral("Dosyaya yazma izni yok.");
    QTest::newRow("network failed") << int(R::NetworkFailed) << QStringLiteral("Ağ bağlantısı koptu.");
    QTest::newRow("server failed") << int(R::ServerFailed) << QStringLiteral("Sunucu hatası.");
    // A reason without a sentence of its own gets the general one, with the engine's text in
    // brackets.
    QTest::newRow("other, with the engine's text")
        << int(R::FileSecurityCheckFailed) << QStringLiteral("İndirme yarıda kesildi (engine says).");
}

void TestDownloadNames::interruptReasonText()
{
    QFETCH(int, reason);
    QFETCH(QString, text);
    // The engine's text is passed for every reason, so the rows with a fixed sentence also show
    // that it is left out there.
    QCOMPARE(downloads::DownloadFiles::interruptReasonText(reason, QStringLiteral("engine says")), text);
}

QTEST_GUILESS_MAIN(TestDownloadNames)

#include "tst_download_names.moc"
