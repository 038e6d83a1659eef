// Files written whole or not at all, by the settings and by the tools' saves: a full disk leaves the old file as it
// was and nothing beside it.
#include "SmallDisk.h"

#include "settings/WholeFileWrite.h"
#include "tools/files/SaveFile.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMap>
#include <QTest>

#include <cstring>

namespace {

// The rows carry these as int, because the data columns are declared as int; writeWith compares
// the fetched number with them again.
enum Writer { Settings, Tools };

// Writes through the one or the other; the reason stays empty for tools::writeWholeFile, which gives none.
bool writeWith(int writer, const QString &path, const QByteArray &bytes, QString *reason)
{
    // Returns before reason is touched: whatever text the caller put there is still there
    // afterwards.
    if (writer == Tools) return tools::writeWholeFile(path, bytes);
    const settings::WholeFileWrite write = settings::WholeFileWrite::write(path, bytes);
    *reason = write.reason();
    return write.ok();
}

// A file that can't be opened reads as "<missing>", which keeps it apart from an empty one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Name and content of each entry directly under root, without descending into subdirectories.
// Hidden entries are listed too, so that a temporary file left behind under a dotted name shows up
// in a comparison.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(path, readBytes(path));
    }
    return entries;
}

} // namespace

// Each row mounts a SmallDisk of its own, so no row sees the files or the full disk of another.
class TestWholeFileWrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesFile_data();
    void replacesFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
};

void TestWholeFileWrite::replacesFile_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("existing");

    QTest::newRow("settings, new file") << int(Settings) << false;
    QTest::newRow("settings, over a file") << int(Settings) << true;
    QTest::newRow("tools, new file") << int(Tools) << false;
    QTest::newRow("tools, over a file") << int(Tools) << true;
}

void TestWholeFileWrite::replacesFile()
{
    QFETCH(int, writer);
    QFETCH(bool, existing);

    SmallDisk disk(1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("kayit.bin"));
    // The old file is longer than the new content (100000 bytes against 13000 in UTF-8): a write
    // over it without truncating would leave a tail, and the comparison would fail. The block's
    // end closes the file, which flushes it before the save.
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write(QByteArray(100000, 'o')) == 100000);
    }
    const QByteArray bytes = QByteArray("yeni içerik ").repeated(1000);
    QString reason = QStringLiteral("stale");
    QVERIFY(writeWith(writer, path, bytes, &reason));
    QCOMPARE(readBytes(path), bytes);
    // The saved file must be the only entry, with no temporary file beside it.
    QCOMPARE(snapshot(disk.path()).keys(), QStringList{path});
}

void TestWholeFileWrite::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("size");

    // Smaller than the file's write buffer (written out only as the save ends) and larger.
    for (const int writer : {int(Settings), int(Tools)}) {
        const char *name = writer == Settings ? "settings" : "tools";
        QTest::addRow("%s, short, over a file", name) << writer << true << 100;
        // 200000 bytes would fit on the empty 256 KiB disk (262144 bytes); it is fill() that
        // leaves no room.
        QTest::addRow("%s, long, over a file", name) << writer << true << 200000;
        QTest::addRow("%s, short, new file", name) << writer << false << 100;
    }
}

void TestWholeFileWrite::fullDiskKeepsOldFile()
{
    QFETCH(int, writer);
    QFETCH(bool, existing);
    QFETCH(int, size);

    SmallDisk disk(256 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("kayit.bin"));
    // The block closes the file before the disk is filled; its few bytes could otherwise still be
    // in QFile's buffer, with no room left for them.
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write("eski içerik\n") > 0);
    }
    QVERIFY(disk.fill());
    // Taken after fill(), so that anything it put on the disk is in both snapshots.
    const QMap<QString, QByteArray> before = snapshot(disk.path());

    QString reason;
    QVERIFY(!writeWith(writer, path, QByteArray(size, 'n'), &reason));
    QCOMPARE(snapshot(disk.path()), before);
    if (writer == Settings) {
        QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(reason));
        // Still full after the failed save: even one byte must fail, and as a write failure.
        QCOMPARE(settings::WholeFileWrite::write(path, "x").failure(), settings::WholeFileWrite::Failure::Write);
    }
}

QTEST_GUILESS_MAIN(TestWholeFileWrite)

#include "tst_whole_file_write.moc"
