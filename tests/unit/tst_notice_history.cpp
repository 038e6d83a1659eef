// The history of notices on disk: what it keeps, who may read it, and a damaged file set aside.
#include "notify/HistoryFile.h"
#include "notify/NoticeProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The last three values are set and non-zero on purpose: writesAndReadsBack expects them to come
// back empty or 0, which would prove nothing if they had started that way.
notify::ShownNotice notice(const QString &title, bool handled = false)
{
    notify::ShownNotice n{QDateTime(QDate(2026, 3, 4), QTime(10, 15, 30)),
                          title,
                          u"metin"_s,
                          notify::noticeIdentifier(title, u"metin"_s),
                          u"{\"x\":1}"_s,
                          7,
                          9};
    n.handled = handled;
    // The two flags are opposites, so a list with one handled and one unhandled notice covers both
    // values of both.
    n.ringing = !handled;
    return n;
}
} // namespace

class TestNoticeHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, so no case sees another's
    // files. Replacing the pointer deletes the previous QTemporaryDir, which removes its directory
    // from disk.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void writesAndReadsBack();
    void theFileIsTheUsersOnly();
    void textsAreCutAsThePopUpCutsThem();
    void damagedFilesAreSetAside_data();
    void damagedFilesAreSetAside();
    void aMissingFileIsAnEmptyHistory();
    void readKeepsTheNewest();

private:
    QString path() const { return m_dir->filePath(u"history.json"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestNoticeHistory::writesAndReadsBack()
{
    const QList<notify::ShownNotice> notices{notice(u"Ayşe Yılmaz"_s), notice(u"Ömer"_s, true)};
    QVERIFY(notify::HistoryFile::write(path(), notices));
    const notify::HistoryFile::Loaded loaded = notify::HistoryFile::read(path(), 100);
    QCOMPARE(loaded.outcome, notify::HistoryFile::Outcome::Loaded);
    // QCOMPARE leaves the function when it fails, so the loop below cannot index past the end of a
    // shorter list. Entries are compared by position, so the order must survive as well.
    QCOMPARE(loaded.notices.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(loaded.notices[i].title, notices[i].title);
        QCOMPARE(loaded.notices[i].text, notices[i].text);
        QCOMPARE(loaded.notices[i].id, notices[i].id);
        QCOMPARE(loaded.notices[i].at, notices[i].at);
        QCOMPARE(loaded.notices[i].handled, notices[i].handled);
        QCOMPARE(loaded.notices[i].ringing, notices[i].ringing);
        // Where it came from means nothing to the next process.
        QCOMPARE(loaded.notices[i].document, quint64(0));
        QCOMPARE(loaded.notices[i].webNotification, quint64(0));
        QVERIFY(loaded.notices[i].clickDetail.isEmpty());
    }
}

void TestNoticeHistory::theFileIsTheUsersOnly()
{
    QVERIFY(notify::HistoryFile::write(path(), {notice(u"a"_s)}));
    // Clearing the four owner and user bits leaves group, other and execute rights, and none may
    // remain. A file of mode 0644 would leave ReadGroup and ReadOther here and fail.
    QCOMPARE(QFileInfo(path()).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    // A second save (a new file renamed over the old) keeps it so.
    QVERIFY(notify::HistoryFile::write(path(), {notice(u"a"_s), notice(u"b"_s)}));
    QCOMPARE(QFileInfo(path()).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    // One left readable by others is made private by the next save.
    QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The mode of the file being replaced must not carry over to the new one.
    QVERIFY(notify::HistoryFile::write(path(), {notice(u"c"_s)}));
    QVERIFY(!(QFileInfo(path()).permissions() & QFile::ReadOther));
}

void TestNoticeHistory::textsAreCutAsThePopUpCutsThem()
{
    notify::ShownNotice long_ = notice(QString(1500, u'x'));
    long_.text = QString(3000, u'y');
    QVERIFY(notify::HistoryFile::write(path(), {long_}));
    const auto loaded = notify::HistoryFile::read(path(), 100);
    // value(0) yields a default notice when the list is empty, so a failed read shows up as a
    // wrong length and not as an access out of range.
    QCOMPARE(loaded.notices.value(0).title.size(), notify::MaxNoticeLength);
    QCOMPARE(loaded.notices.value(0).text.size(), notify::MaxNoticeLength);
}

void TestNoticeHistory::damagedFilesAreSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("\x01\x02garbage{");
    QTest::newRow("cut short") << QByteArray(R"({"version":1,"notices":[{"title":"a","te)");
    // Sound JSON with a list of the right type: the version number alone makes the file unreadable
    // to this program.
    QTest::newRow("another version") << QByteArray(R"({"version":7,"notices":[]})");
    QTest::newRow("notices no list") << QByteArray(R"({"version":1,"notices":{}})");
    // One incomplete entry condemns the whole file. It is not skipped, since the bytes set aside
    // have to be the complete original.
    QTest::newRow("a notice without its text") << QByteArray(R"({"version":1,"notices":[{"title":"a","id":"b"}]})");
    QTest::newRow("an array") << QByteArray("[1,2,3]");
}

void TestNoticeHistory::damagedFilesAreSetAside()
{
    QFETCH(QByteArray, bytes);
    // A neighbour in the same directory, written first, shows that setting the history aside
    // touches nothing else there.
    QFile settings(m_dir->filePath(u"settings.dat"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("PROGRAM_KISAYOL=Q\r\n");
    settings.close();
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const notify::HistoryFile::Loaded loaded = notify::HistoryFile::read(path(), 100);
    QCOMPARE(loaded.outcome, notify::HistoryFile::Outcome::SetAside);
    QVERIFY(loaded.notices.isEmpty());
    // The damaged file is moved, not copied: its old name must be free for the write further down.
    QVERIFY(!QFile::exists(path()));
    QVERIFY(loaded.setAsidePath.startsWith(path() + u".damaged-"_s));
    QFile aside(loaded.setAsidePath);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), bytes);
    // A new history starts, and the settings file is untouched.
    QVERIFY(notify::HistoryFile::write(path(), {notice(u"yeni"_s)}));
    QCOMPARE(notify::HistoryFile::read(path(), 100).notices.size(), 1);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll(), QByteArray("PROGRAM_KISAYOL=Q\r\n"));
}

void TestNoticeHistory::aMissingFileIsAnEmptyHistory()
{
    const auto loaded = notify::HistoryFile::read(path(), 100);
    QCOMPARE(loaded.outcome, notify::HistoryFile::Outcome::Missing);
    QVERIFY(loaded.notices.isEmpty());
    // An empty file, which a first save that failed leaves, too.
    QFile file(path());
    // Opening for writing creates the file with no bytes. Though empty input is not valid JSON
    // either, it counts as Missing, so no damaged copy is made.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(notify::HistoryFile::read(path(), 100).outcome, notify::HistoryFile::Outcome::Missing);
}

void TestNoticeHistory::readKeepsTheNewest()
{
    QList<notify::ShownNotice> many;
    // The list runs from newest to oldest, N0 to N119. With a limit of 100 the read has to drop
    // from the end, keeping N0 as the first entry.
    for (int i = 0; i < 120; ++i)
        many.append(notice(u"N%1"_s.arg(i)));
    QVERIFY(notify::HistoryFile::write(path(), many));
    const auto loaded = notify::HistoryFile::read(path(), 100);
    QCOMPARE(loaded.notices.size(), 100);
    QCOMPARE(loaded.notices.first().title, u"N0"_s);
}

QTEST_GUILESS_MAIN(TestNoticeHistory)
#include "tst_notice_history.moc"
