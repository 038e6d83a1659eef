// settings.dat: reading, rewriting in place, the refusals, and saves that never leave a broken file or a stale
// temporary one, also when the saving process is killed in the middle or the disk is full; what a read keeps is
// read anew once the file changes.
#include "SmallDisk.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs settings::SettingsFile on real files in temporary folders and compares whole files byte for
// byte, so an unwanted change to other lines shows as well. Table tests write a file, read or save
// one entry, and check value, error text and folder contents. The executable has a second mode:
// killedSaveLeavesWholeFile() starts it with --writer, and runWriter() then saves until it is
// killed. Tests of kept reads age the file with setModified() first, and tests of warnings collect
// them in settingsWarnings through a message handler installed for the reads.
const QString Key = QStringLiteral("PROGRAM_KISAYOL");
// Stands for "no entry found" in the tables; no stored value there is "X", so a fallback cannot
// pass for a value that was read.
const QString Default = QStringLiteral("X");
// The UTF-8 byte order mark. Reading accepts files with and without it; a save puts it at the
// start.
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray marked(const QByteArray &text)
{
    return Bom + text;
}

// Replaces the whole content. The checks return from this helper alone: a failure is recorded for
// the running test, but the caller goes on. The file is closed, and so flushed, on return.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing or unreadable file gives empty bytes, the same as an empty file. read() relies on this
// for its row without a file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under root with its bytes, so a test sees any change, including a temporary file left behind.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    // Hidden and System are needed for a full picture: without them dot files and broken links
    // would be left out.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The marker text keeps a folder distinct from an empty file, whose bytes would also be
        // empty.
        entries.insert(path, it.fileInfo().isDir() ? QByteArrayLiteral("<folder>") : readBytes(path));
    }
    return entries;
}

// Builds entries under root: "name/" a folder, "name->target" a symbolic link, anything else a file.
void makeEntries(const QString &root, const QStringList &entries)
{
    // Entries are made in list order and a file's parent is not created for it, so "alt/" has to
    // come before "alt/settings.dat.abcdef".
    for (const QString &entry : entries) {
        // The part before "->" is the entry's own name; without an arrow, section() returns the
        // whole text.
        const QString path = root + u'/' + entry.section(QStringLiteral("->"), 0, 0);
        if (entry.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else if (entry.contains(QStringLiteral("->")))
            QVERIFY(QFile::link(entry.section(QStringLiteral("->"), 1), path));
        else
            writeBytes(path, QByteArrayLiteral("eski\r\n"));
    }
}

// The entries under root in the notation of makeEntries, sorted.
QStringList entryNames(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Cuts off root and the slash after it, leaving a relative name such as
        // "gercek/settings.dat".
        const QString name = it.next().mid(root.size() + 1);
        const QFileInfo info = it.fileInfo();
        // The link test comes first because isDir() follows links and would report a link to a
        // folder as a folder. symLinkTarget() gives an absolute path, so root is cut from it too
        // and the text matches the "name->target" that makeEntries() was given.
        names.append(info.isSymLink() ? name + QStringLiteral("->") + info.symLinkTarget().mid(root.size() + 1)
                     : info.isDir()   ? name + u'/'
                                      : name);
    }
    // The iterator promises no order, so the names are sorted for comparing with a sorted list.
    names.sort();
    return names;
}

// The values the killed writer alternates between; the long one makes a save take long enough to be hit.
QString writerValue(quint64 round)
{
    // Even rounds give the long value, so the first save writes 100000 letters of two bytes each,
    // about 200 kB; odd rounds give "A".
    return round % 2 ? QStringLiteral("A") : QString(100000, u'Ç');
}

QByteArray writerFile(const QString &value)
{
    // The exact bytes a save of this value must leave. The line after the entry makes a file cut
    // off at the end recognisable.
    return marked("[Genel]\r\nPROGRAM_KISAYOL=" + value.toUtf8() + "\r\nson=satır\r\n");
}

// Child mode of this executable: saves the alternating values until it is killed.
int runWriter(const QString &path)
{
    const settings::SettingsFile file(path);
    // The loop has no end of its own: it stops when a save fails or the process is killed.
    for (quint64 round = 0;; ++round) {
        QString error;
        if (!file.writeValue(Key, writerValue(round), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Tells the parent that one save is complete and more follow. The flush is needed because
        // stdout is a pipe here and would hold back so short a line.
        if (round == 0) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}

// Gives the file the modification time seconds from now, so that it counts as settled (not just written).
void setModified(const QString &path, qint64 seconds)
{
    timespec times[2];
    QCOMPARE(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    // A negative number puts the time in the past: -3600 is an hour ago.
    times[0].tv_sec += seconds;
    // utimensat() takes the access time first and the modification time second; both get the same
    // value.
    times[1] = times[0];
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Overwrites the file's bytes where they are: same file, same inode.
void overwriteInPlace(const QString &path, const QByteArray &bytes)
{
    // ReadWrite does not truncate, so content shorter than the old would leave the old end behind.
    // The callers pass content of the same or a greater length.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Ways another program may change the file between two reads. They differ in what gives the change
// away: the time, the file's identity, its size or its absence.
enum Change { InPlaceSameSizeLaterTime, ReplacedSameSizeAndTime, InPlaceLonger, Removed };

// File system states in which a save cannot succeed. Like Change, the values go through the test
// table as int and are compared as such in a switch.
enum Layout { MissingFolder, FolderInPlace, NameTooLongForTemporaryFile };

} // namespace

// Each X_data() slot fills the table for X(). A test makes its own temporary folder, or small
// disk, instead of sharing one, so the rows do not depend on each other.
class TestSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void write_data();
    void write();
    void lineNotInUtf8_data();
    void lineNotInUtf8();
    void unwritable_data();
    void unwritable();
    void refusedEntry_data();
    void refusedEntry();
    void saveReplacesFileKeepingPermissions_data();
    void saveReplacesFileKeepingPermissions();
    void staleTemporariesRemoved_data();
    void staleTemporariesRemoved();
    void killedSaveLeavesWholeFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void changeBehindTheProgramIsRead_data();
    void changeBehindTheProgramIsRead();
    void readsAfterSaveGiveNewValue();
    void unreadableLineWarnedOncePerVersion();
};

void TestSettingsFile::read_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file") << false << QByteArray() << Key << Default;
    QTest::newRow("empty file") << true << QByteArray() << Key << Default;
    QTest::newRow("mark only") << true << Bom << Key << Default;
    QTest::newRow("entry") << true << marked("PROGRAM_KISAYOL=Q\r\n") << Key << QStringLiteral("Q");
    QTest::newRow("lower-case name") << true << marked("program_kisayol=Q\r\n") << Key << QStringLiteral("Q");
    // Ignoring case has to work for letters outside ASCII too: Ü and Ş must match ü and ş.
    QTest::newRow("non-ASCII name in other case")
        << true << marked("GÜNEŞ=1\r\n") << QStringLiteral("güneş") << QStringLiteral("1");
    QTest::newRow("several characters") << true << marked("PROGRAM_KISAYOL=AB\r\n") << Key << QStringLiteral("AB");
    QTest::newRow("non-ASCII value") << true << marked("PROGRAM_KISAYOL=Ş\r\n") << Key << QStringLiteral("Ş");
    QTest::newRow("value untrimmed") << true << marked("PROGRAM_KISAYOL= Q \t\r\n") << Key << QStringLiteral(" Q \t");
    QTest::newRow("value holding =") << true << marked("PROGRAM_KISAYOL=a=b\r\n") << Key << QStringLiteral("a=b");
    // Blanks are part of a name, so neither " PROGRAM_KISAYOL" nor "PROGRAM_KISAYOL " is the entry
    // asked for and the default comes back.
    QTest::newRow("name untrimmed") << true << marked(" PROGRAM_KISAYOL=Q\r\nPROGRAM_KISAYOL =W\r\n") << Key << Default;
    QTest::newRow("line without = is no entry")
        << true << marked("PROGRAM_KISAYOL\r\nPROGRAM_KISAYOL=Q\r\n") << Key << QStringLiteral("Q");
    // The search passes over the bare name and takes the proper entry after it.
    QTest::newRow("first match wins") << true << marked("A=1\r\nprogram_kisayol=Q\r\nPROGRAM_KISAYOL=W\r\n") << Key
                                      << QStringLiteral("Q");
    // The search ends at the first match even if its value is empty; the W further down must not
    // be used.
    QTest::newRow("empty first match gives the default")
        << true << marked("PROGRAM_KISAYOL=\r\nPROGRAM_KISAYOL=W\r\n") << Key << Default;
    QTest::newRow("no mark, lone LF") << true << QByteArray("PROGRAM_KISAYOL=Q\nB=2\n") << Key << QStringLiteral("Q");
    // A lone CR ends a line just as LF and CR LF do, and the last line needs no end.
    QTest::newRow("lone CR, last line unterminated")
        << true << QByteArray("A=1\rPROGRAM_KISAYOL=Q\rB=2") << Key << QStringLiteral("Q");
    // marked() adds a mark to a text that already has one. Just the first is removed, the second
    // stays stuck to the name, and so the name does not match.
    QTest::newRow("second mark is part of the name") << true << marked(Bom + "PROGRAM_KISAYOL=Q\r\n") << Key << Default;
}

void TestSettingsFile::read()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    if (exists) writeBytes(path, content);

    // The old text shows whether a successful read clears the caller's error string.
    QString error = QStringLiteral("stale");
    QCOMPARE(settings::SettingsFile(path).readValue(name, Default, &error), expected);
    QCOMPARE(error, QString());
    // Reading must not change the file. In the row without a file both sides are empty.
    QCOMPARE(readBytes(path), content);
}

void TestSettingsFile::write_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString w = QStringLiteral("W");
    QTest::newRow("first save creates the file")
        << false << QByteArray() << Key << QStringLiteral("Q") << marked("PROGRAM_KISAYOL=Q\r\n");
    // An empty value means deleting the entry. With nothing to delete the save still succeeds and
    // leaves a file that holds the mark alone.
    QTest::newRow("empty value without a file") << false << QByteArray() << Key << QString() << Bom;
    QTest::newRow("lower-case name replaced in place") << true << marked("[Genel]\r\nprogram_kisayol=Q\r\nA=1\r\n")
                                                       << Key << w << marked("[Genel]\r\nPROGRAM_KISAYOL=W\r\nA=1\r\n");
    // The entry is found without regard to case, but the new line carries the caller's spelling of
    // the name.
    QTest::newRow("name written as given") << true << marked("PROGRAM_KISAYOL=Q\r\n")
                                           << QStringLiteral("Program_Kisayol") << w << marked("Program_Kisayol=W\r\n");
    // Without a match the entry goes to the end. Comments, blank lines and the blanks around other
    // values stay as they were.
    QTest::newRow("appended after other lines") << true << marked("yorum satırı\r\n\r\nA= 1 \r\n") << Key << w
                                                << marked("yorum satırı\r\n\r\nA= 1 \r\nPROGRAM_KISAYOL=W\r\n");
    QTest::newRow("several characters, untrimmed, non-ASCII")
        << true << marked("PROGRAM_KISAYOL=Q\r\n") << Key << QStringLiteral(" ÇA ")
        << marked("PROGRAM_KISAYOL= ÇA \r\n");
    QTest::newRow("entry with empty value replaced in place")
        << true << marked("PROGRAM_KISAYOL=\r\nA=1\r\n") << Key << w << marked("PROGRAM_KISAYOL=W\r\nA=1\r\n");
    // A save replaces the first match, the one a read would use, and leaves later ones alone;
    // deleting, in the next rows, removes them all.
    QTest::newRow("first match replaced, second kept")
        << true << marked("PROGRAM_KISAYOL=Q\r\nprogram_kisayol=R\r\n") << Key << w
        << marked("PROGRAM_KISAYOL=W\r\nprogram_kisayol=R\r\n");
    // If one match stayed, a later read would find it and the deleted setting would come back with
    // an old value.
    QTest::newRow("empty value deletes every match")
        << true << marked("PROGRAM_KISAYOL=K\r\nA=1\r\nprogram_kisayol=Z\r\nProgram_Kisayol=\r\nB\r\n") << Key
        << QString() << marked("A=1\r\nB\r\n");
    // The whole name must match: GÜNEŞLİ begins with the name but is another entry and stays.
    QTest::newRow("empty value deletes every match of a non-ASCII name")
        << true << marked("GÜNEŞ=1\r\ngüneş=2\r\nGÜNEŞLİ=3\r\n") << QStringLiteral("Güneş") << QString()
        << marked("GÜNEŞLİ=3\r\n");
    // The bare name has no "=" and the last line begins with a blank, so neither is an entry of
    // this name.
    QTest::newRow("empty value keeps lines of the name without =")
        << true << marked("PROGRAM_KISAYOL\r\nPROGRAM_KISAYOL=Q\r\n PROGRAM_KISAYOL=R\r\n") << Key << QString()
        << marked("PROGRAM_KISAYOL\r\n PROGRAM_KISAYOL=R\r\n");
    QTest::newRow("empty value keeps the other lines")
        << true << marked("A=1\r\nPROGRAM_KISAYOL=Q\r\nB\r\n") << Key << QString() << marked("A=1\r\nB\r\n");
    // Saving brings the whole file into one form: the mark is added and line ends become CR LF,
    // also on lines that were not changed.
    QTest::newRow("no mark, lone LF") << true << QByteArray("A=1\nPROGRAM_KISAYOL=Q\n") << Key << w
                                      << marked("A=1\r\nPROGRAM_KISAYOL=W\r\n");
    QTest::newRow("lone CR, last line unterminated")
        << true << QByteArray("A=1\rPROGRAM_KISAYOL=Q\rB") << Key << w << marked("A=1\r\nPROGRAM_KISAYOL=W\r\nB\r\n");
    // LF ends "A=1" and the CR after it ends an empty line, so the result has a blank line between
    // A and B. Only CR followed by LF counts as one end.
    QTest::newRow("LF CR is two line ends")
        << true << QByteArray("A=1\n\rB=2") << Key << w << marked("A=1\r\n\r\nB=2\r\nPROGRAM_KISAYOL=W\r\n");
}

void TestSettingsFile::write()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    if (exists) writeBytes(path, before);

    const settings::SettingsFile file(path);
    QString error = QStringLiteral("stale");
    QVERIFY(file.writeValue(name, value, &error));
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(path), after);
    // The object that saved must see its own change. After an empty value the entry is gone and
    // the default is returned.
    QCOMPARE(file.readValue(name, Default), value.isEmpty() ? Default : value);
}

void TestSettingsFile::lineNotInUtf8_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QByteArray>("afterSave"); // of Key=W

    const QString turkish = QStringLiteral("it was read as Windows-1254 (Turkish)");
    const QString ignored = QStringLiteral("is neither UTF-8 nor Windows-1254 text; it is ignored");
    // The string literals are split after \xDE and \x9E because the "e" that follows is a hex
    // digit and would be taken into the escape. After the save the line is UTF-8, although a
    // different entry was set.
    QTest::newRow("Latin-5 letters in another line") << QByteArray("PROGRAM_KISAYOL=Q\r\n\xDE"
                                                                   "ehir=\xDDzmir\r\n")
                                                     << QStringLiteral("Şehir") << QStringLiteral("İzmir")
                                                     << QStringList{QStringLiteral("line 2 is not UTF-8; ") + turkish}
                                                     << marked("PROGRAM_KISAYOL=W\r\n\xC5\x9E"
                                                               "ehir=\xC4\xB0zmir\r\n");
    // The mark at the start does not settle the encoding of all lines: this file has one, and its
    // first line is still read as Windows-1254.
    QTest::newRow("the six letters apart from Latin-1")
        << marked("HARFLER=\xD0\xDD\xDE\xF0\xFD\xFE\xC7\xF6\r\nPROGRAM_KISAYOL=Q") << QStringLiteral("HARFLER")
        << QStringLiteral("ĞİŞğışÇö") << QStringList{QStringLiteral("line 1 is not UTF-8; ") + turkish}
        << marked("HARFLER=ĞİŞğışÇö\r\nPROGRAM_KISAYOL=W\r\n");
    QTest::newRow("Windows signs at 0x80-0x9F, lone CR")
        << QByteArray("PROGRAM_KISAYOL=Q\rNOT=\x80 \x93tamam\x94 \x9F") << QStringLiteral("NOT")
        << QStringLiteral("€ “tamam” Ÿ") << QStringList{QStringLiteral("line 2 is not UTF-8; ") + turkish}
        << marked("PROGRAM_KISAYOL=W\r\nNOT=€ “tamam” Ÿ\r\n");
    // Byte 0x81 has no character in Windows-1254, so the line counts as no entry and the default
    // is returned. The save copies it back byte for byte instead of dropping it.
    QTest::newRow("byte that Windows-1254 leaves undefined")
        << marked("PROGRAM_KISAYOL=Q\r\nPAROLA=gizli\x81\r\n") << QStringLiteral("PAROLA") << Default
        << QStringList{QStringLiteral("line 2 ") + ignored} << marked("PROGRAM_KISAYOL=W\r\nPAROLA=gizli\x81\r\n");
    // A line is decoded as a whole or not at all. It is not valid UTF-8 because of \xFE, and not
    // Windows-1254 either because 0x9E is undefined there.
    QTest::newRow("UTF-8 and Latin-5 in one line")
        << QByteArray("PAROLA=\xC5\x9E"
                      "ifre \xFEifre\r\nPROGRAM_KISAYOL=Q\r\n")
        << QStringLiteral("PAROLA") << Default << QStringList{QStringLiteral("line 1 ") + ignored}
        << marked("PAROLA=\xC5\x9E"
                  "ifre \xFEifre\r\nPROGRAM_KISAYOL=W\r\n");
    // The first line looks like the entry but cannot be read, so both the read and the save go to
    // the second line.
    QTest::newRow("an unreadable entry of the same name is none")
        << marked("PROGRAM_KISAYOL=\x8D\r\nPROGRAM_KISAYOL=Q\r\n") << Key << QStringLiteral("Q")
        << QStringList{QStringLiteral("line 1 ") + ignored} << marked("PROGRAM_KISAYOL=\x8D\r\nPROGRAM_KISAYOL=W\r\n");
    QTest::newRow("two lines, each its warning")
        << QByteArray("A=\xFD\r\nPROGRAM_KISAYOL=Q\r\nB=\x90\r\n") << QStringLiteral("A") << QStringLiteral("ı")
        << QStringList{QStringLiteral("line 1 is not UTF-8; ") + turkish, QStringLiteral("line 3 ") + ignored}
        << marked("A=ı\r\nPROGRAM_KISAYOL=W\r\nB=\x90\r\n");
}

namespace {
// Filled by keepSettingsWarning() while it is installed. It is shared by two tests, which clear it
// before they start collecting.
QStringList settingsWarnings;

void keepSettingsWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Keeps the warnings of one logging category, so messages from Qt or other parts of the
    // program do not spoil the counts.
    if (type == QtWarningMsg && qstrcmp(context.category, "velmora.settings") == 0) settingsWarnings.append(message);
}
} // namespace

void TestSettingsFile::lineNotInUtf8()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, warnings);
    QFETCH(QByteArray, afterSave);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    writeBytes(path, content);
    // Both reads below use this one object, as the warning is expected once for the two together.
    const settings::SettingsFile file(path);

    settingsWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepSettingsWarning);
    QString error = QStringLiteral("stale");
    const QString read = file.readValue(name, Default, &error);
    const QString other = file.readValue(Key, Default);
    // Put back before the comparisons: a failed one returns from the test at once and would leave
    // the handler installed for the tests after it.
    qInstallMessageHandler(previous);

    QCOMPARE(read, value);
    QCOMPARE(error, QString());
    QCOMPARE(other, QStringLiteral("Q"));
    // Once for both reads, by line number, never with what the line holds.
    QCOMPARE(settingsWarnings.size(), warnings.size());
    for (qsizetype i = 0; i < warnings.size(); ++i) {
        QVERIFY2(settingsWarnings.at(i).startsWith(path + QStringLiteral(": ")), qPrintable(settingsWarnings.at(i)));
        QVERIFY2(settingsWarnings.at(i).endsWith(warnings.at(i)), qPrintable(settingsWarnings.at(i)));
    }

    // The program's saves write UTF-8; what it could not read stays the user's, byte for byte.
    QVERIFY(file.writeValue(Key, QStringLiteral("W"), &error));
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(path), afterSave);
    // In the row that reads Key itself the save has changed the value to W; in the others the
    // entry reads the same after being rewritten as UTF-8.
    QCOMPARE(file.readValue(name, Default), name == Key ? QStringLiteral("W") : value);
}

// Layouts that fail for root as well, for whom permission bits stop nothing.
void TestSettingsFile::unwritable_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("readValue");
    QTest::addColumn<bool>("readFails");

    // A missing folder is the same to a read as a missing file: the default without an error. A
    // folder in the file's place is an error, though the default is still returned.
    QTest::newRow("folder missing") << int(MissingFolder) << Default << false;
    QTest::newRow("folder in place of the file") << int(FolderInPlace) << Default << true;
    QTest::newRow("no room for a temporary name beside it")
        << int(NameTooLongForTemporaryFile) << QStringLiteral("Q") << false;
}

void TestSettingsFile::unwritable()
{
    QFETCH(int, layout);
    QFETCH(QString, readValue);
    QFETCH(bool, readFails);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path;
    switch (layout) {
    case MissingFolder:
        // "yok" is not created, and the save must not create it either, as the snapshot at the end
        // shows.
        path = dir.filePath(QStringLiteral("yok/settings.dat"));
        break;
    case FolderInPlace:
        path = dir.filePath(QStringLiteral("settings.dat"));
        // Makes settings.dat a folder with something in it, so even a rename onto it is
        // impossible.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/alt")));
        break;
    case NameTooLongForTemporaryFile:
        // Near the 255-byte limit of a file name: the file exists, a name derived from it for the new file does not
        // fit.
        path = dir.filePath(QString(250, u'n'));
        // A temporary name adds a dot and six letters, as in the rows of
        // staleTemporariesRemoved_data(): 250 + 7 = 257 bytes, over the limit. The file's own name
        // fits, so reading still gives Q.
        writeBytes(path, marked("PROGRAM_KISAYOL=Q\r\n"));
        break;
    }
    // Taken after the layout is built and before the first use, so it covers the failed read as
    // well as the failed save.
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    const settings::SettingsFile file(path);

    QString error;
    QCOMPARE(file.readValue(Key, Default, &error), readValue);
    // The message names the path after its first line, and must be present exactly when the read
    // is expected to fail.
    QCOMPARE(error.startsWith(QStringLiteral("Ayar dosyası okunamadı:\n") + path), readFails);
    QCOMPARE(error.isEmpty(), !readFails);

    error.clear();
    QVERIFY(!file.writeValue(Key, QStringLiteral("W"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Ayar dosyası kaydedilemedi; dosya değiştirilmedi:\n") + path),
             qPrintable(error));
    // Nothing was changed, created or left behind by the failed save.
    QCOMPARE(snapshot(dir.path()), before);
}

void TestSettingsFile::refusedEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty name") << QString() << QStringLiteral("Q");
    // Written out, this would be the line "A=B=Q", which reads back as an entry A with the value
    // "B=Q".
    QTest::newRow("= in the name") << QStringLiteral("A=B") << QStringLiteral("Q");
    // The line break would split this into a line "A" and a real entry PROGRAM_KISAYOL=Q, so
    // saving one name would set another.
    QTest::newRow("LF in the name") << QStringLiteral("A\nPROGRAM_KISAYOL") << QStringLiteral("Q");
    QTest::newRow("CR in the name") << QStringLiteral("A\rPROGRAM_KISAYOL") << QStringLiteral("Q");
    // Would add a second entry B=1 through the value of the first.
    QTest::newRow("CR LF in the value") << Key << QStringLiteral("Q\r\nB=1");
    // A lone CR is a line end for the reader too, so the value would not come back as it was
    // saved.
    QTest::newRow("lone CR in the value") << Key << QStringLiteral("Q\r");
    // Half of a surrogate pair has no UTF-8 form, so it could not be stored without turning into
    // something else.
    QTest::newRow("lone surrogate in the value") << Key << QString(QChar(0xD800));
}

void TestSettingsFile::refusedEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    const QByteArray content = marked("PROGRAM_KISAYOL=Q\r\nA=1\r\n");
    writeBytes(path, content);

    QString error;
    // The refusal must come before the file is touched; its message is the same as for a failed
    // write.
    QVERIFY(!settings::SettingsFile(path).writeValue(name, value, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Ayar dosyası kaydedilemedi; dosya değiştirilmedi:\n") + path),
             qPrintable(error));
    QCOMPARE(readBytes(path), content);
}

void TestSettingsFile::saveReplacesFileKeepingPermissions_data()
{
    QTest::addColumn<int>("permissions");

    QTest::newRow("owner only") << int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTest::newRow("group and others read")
        << int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void TestSettingsFile::saveReplacesFileKeepingPermissions()
{
    QFETCH(int, permissions);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    const QByteArray old = marked("PROGRAM_KISAYOL=Q\r\n");
    writeBytes(path, old);
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(permissions)));
    // Read back instead of using the number from the table, because QFile also reports the current
    // user's rights as flags of their own.
    const QFileDevice::Permissions before = QFile::permissions(path);
    // A second name for the old file: it keeps the old bytes only if the save put a new file in its place.
    const QString oldName = dir.filePath(QStringLiteral("eski"));
    // A hard link shares the inode: a save that wrote into the old file would change the bytes
    // seen under this name too.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()), 0);

    QVERIFY(settings::SettingsFile(path).writeValue(Key, QStringLiteral("W")));

    QCOMPARE(readBytes(path), marked("PROGRAM_KISAYOL=W\r\n"));
    QCOMPARE(QFile::permissions(path), before);
    QCOMPARE(readBytes(oldName), old);
    // Besides the two known names nothing is left, so the temporary file is gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("eski"), QStringLiteral("settings.dat")}));
}

void TestSettingsFile::staleTemporariesRemoved_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    // A temporary file is called settings.dat, a dot and six ASCII letters of either case.
    QTest::newRow("stale temporaries removed")
        << QStringList{QStringLiteral("settings.dat"), QStringLiteral("settings.dat.aYowMe"),
                       QStringLiteral("settings.dat.ZZZZZZ")}
        << QStringList{QStringLiteral("settings.dat")};
    // The clean-up does not depend on an existing settings.dat; the save creates it and still
    // removes the leftover.
    QTest::newRow("stale temporary without the file")
        << QStringList{QStringLiteral("settings.dat.FJDzvo")} << QStringList{QStringLiteral("settings.dat")};
    // Each of these names misses the pattern in some way: a digit, five or seven letters, a
    // non-ASCII letter, a further suffix, another first part or another folder. They may belong to
    // the user and must stay.
    const QStringList otherNames{QStringLiteral("Settings.dat.abcdef"),    QStringLiteral("other.dat.abcdef"),
                                 QStringLiteral("settings.dat"),           QStringLiteral("settings.dat.abc1ef"),
                                 QStringLiteral("settings.dat.abcde"),     QStringLiteral("settings.dat.abcdef.bak"),
                                 QStringLiteral("settings.dat.abcdefg"),   QStringLiteral("settings.dat.bak"),
                                 QStringLiteral("settings.dat.çabcde"),    QStringLiteral("settings.datXabcdef"),
                                 QStringLiteral("xsettings.dat.abcdef"),   QStringLiteral("alt/"),
                                 QStringLiteral("alt/settings.dat.abcdef")};
    QTest::newRow("other names kept") << otherNames << otherNames;
    // The names fit the pattern, but a folder, a link to a file and a broken link are not files
    // that a save leaves behind.
    const QStringList notFiles{QStringLiteral("settings.dat"), QStringLiteral("settings.dat.abcdef/"),
                               QStringLiteral("settings.dat.ghijkl->settings.dat"),
                               QStringLiteral("settings.dat.mnopqr->yok")};
    QTest::newRow("folder and links of the pattern kept") << notFiles << notFiles;
    // The save writes beside the link's target, so only temporaries there are its own.
    QTest::newRow("file behind a link") << QStringList{QStringLiteral("gercek/"), QStringLiteral("gercek/settings.dat"),
                                                       QStringLiteral("gercek/settings.dat.abcdef"),
                                                       QStringLiteral("settings.dat->gercek/settings.dat"),
                                                       QStringLiteral("settings.dat.ghijkl")}
                                        << QStringList{QStringLiteral("gercek/"), QStringLiteral("gercek/settings.dat"),
                                                       QStringLiteral("settings.dat->gercek/settings.dat"),
                                                       QStringLiteral("settings.dat.ghijkl")};
}

void TestSettingsFile::staleTemporariesRemoved()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    // entryNames() returns its list sorted, while the tables are ordered for building.
    after.sort();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), before);
    const settings::SettingsFile file(dir.filePath(QStringLiteral("settings.dat")));

    QString error;
    QVERIFY2(file.writeValue(Key, QStringLiteral("W"), &error), qPrintable(error));
    // Also shows in the row with a link that the save kept the link and wrote to its target.
    QCOMPARE(entryNames(dir.path()), after);
    QCOMPARE(file.readValue(Key, Default), QStringLiteral("W"));
}

void TestSettingsFile::killedSaveLeavesWholeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    // A file that was fully saved can have just these two contents: the one for odd rounds and the
    // one for even rounds.
    const QByteArray shortFile = writerFile(writerValue(1));
    const QByteArray longFile = writerFile(writerValue(0));
    // The first kill already needs a whole file to fall back on.
    writeBytes(path, shortFile);

    // One kill may miss the critical moment, so the attempt is repeated with random delays.
    for (int kill = 0; kill < 25; ++kill) {
        QProcess writer;
        // Error texts of the child go straight to the test's own output, while its stdout stays
        // readable for the "ready" line.
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path});
        QVERIFY(writer.waitForStarted());
        // Waits up to 30 s for "ready". From then on the child saves without pause, so the kill
        // falls into or between saves and not into the program's start.
        QVERIFY(writer.waitForReadyRead(30000));
        // Up to 30 ms, given in microseconds, so the kills hit different points of a save.
        QThread::usleep(QRandomGenerator::global()->bounded(30000));
        // A child whose save failed would have ended by itself, and killing it would prove
        // nothing.
        QCOMPARE(writer.state(), QProcess::Running);
        writer.kill();
        QVERIFY(writer.waitForFinished());
        // Confirms that the kill ended the process, not a normal return.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QByteArray bytes = readBytes(path);
        QVERIFY2(bytes == shortFile || bytes == longFile,
                 qPrintable(QStringLiteral("kill %1: %2 bytes, starting %3")
                                .arg(kill)
                                .arg(bytes.size())
                                .arg(QString::fromLatin1(bytes.left(40).toHex(' ')))));
    }
    // Whatever the kills left beside the file, the next save clears away.
    QVERIFY(settings::SettingsFile(path).writeValue(Key, QStringLiteral("Q")));
    // The kills may leave temporary files behind; after one completed save settings.dat must be
    // alone in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("settings.dat")});
}

void TestSettingsFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("value");

    // Small enough to stay in the file's write buffer until the save ends, and larger than that buffer.
    QTest::newRow("short value") << QStringLiteral("W");
    // 64 KiB has to be written out while the save is still going on, so the lack of space can show
    // in an earlier step than with the short value.
    QTest::newRow("long value") << QString(64 * 1024, u'W');
}

void TestSettingsFile::fullDiskKeepsOldFile()
{
    QFETCH(QString, value);

    SmallDisk disk(256 * 1024);
    // Where the small disk cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.isMounted()) QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("settings.dat"));
    const QByteArray old = marked("[Genel]\r\nPROGRAM_KISAYOL=Q\r\nA=1\r\n");
    // The old file has to be written first, as there is no room for it after fill().
    writeBytes(path, old);
    QVERIFY(disk.fill());
    // Taken after filling, so it includes whatever fill() put on the disk.
    const QMap<QString, QByteArray> before = snapshot(disk.path());
    const settings::SettingsFile file(path);

    QString error;
    QVERIFY(!file.writeValue(Key, value, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Ayar dosyası kaydedilemedi; dosya değiştirilmedi:\n") + path),
             qPrintable(error));
    // The system's own text for "no space left" must reach the user, not just the general failure
    // message.
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
    QCOMPARE(readBytes(path), old);
    QCOMPARE(snapshot(disk.path()), before);
    // After the failed save the object must go on answering with what the file holds, not with the
    // value it could not store.
    QCOMPARE(file.readValue(Key, Default), QStringLiteral("Q"));
}

void TestSettingsFile::changeBehindTheProgramIsRead_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rewritten in place, same size, later time") << int(InPlaceSameSizeLaterTime) << QStringLiteral("W");
    QTest::newRow("replaced, same size and time") << int(ReplacedSameSizeAndTime) << QStringLiteral("W");
    QTest::newRow("rewritten in place, longer") << int(InPlaceLonger) << QStringLiteral("WW");
    QTest::newRow("removed") << int(Removed) << Default;
}

void TestSettingsFile::changeBehindTheProgramIsRead()
{
    QFETCH(int, change);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    writeBytes(path, marked("PROGRAM_KISAYOL=Q\r\nB=1\r\n"));
    // Written an hour ago as far as its time says, so that what the read found may be kept.
    setModified(path, -3600);
    // One object for the reads before and after the change, since what it keeps from the first
    // read is what could be out of date.
    const settings::SettingsFile file(path);
    QCOMPARE(file.readValue(Key, Default), QStringLiteral("Q"));
    QCOMPARE(file.readValue(QStringLiteral("b"), Default), QStringLiteral("1"));

    const QString other = dir.filePath(QStringLiteral("other"));
    switch (change) {
    // Q and W are one byte each, so the size stays the same and the time, one second later, gives
    // the change away.
    case InPlaceSameSizeLaterTime:
        overwriteInPlace(path, marked("PROGRAM_KISAYOL=W\r\nB=1\r\n"));
        setModified(path, -3599);
        break;
    // Size and set time are as before, but the rename puts another file, with its own inode, under
    // the name.
    case ReplacedSameSizeAndTime:
        writeBytes(other, marked("PROGRAM_KISAYOL=W\r\nB=1\r\n"));
        setModified(other, -3600);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        break;
    // The time is again set to an hour ago, which leaves the size as the clear sign of the change.
    case InPlaceLonger:
        overwriteInPlace(path, marked("PROGRAM_KISAYOL=WW\r\nB=1\r\n"));
        setModified(path, -3600);
        break;
    // What was kept must not outlive the file: a removed file gives the default, without an error.
    case Removed:
        QVERIFY(QFile::remove(path));
        break;
    }

    QString error = QStringLiteral("stale");
    QCOMPARE(file.readValue(Key, Default, &error), expected);
    QCOMPARE(error, QString());
    // A new object has nothing kept from before, so it confirms what is really on the disk.
    QCOMPARE(settings::SettingsFile(path).readValue(Key, Default), expected);
    // The other entry must follow the new version as well; its name in the other case, "b", was
    // read before the change.
    QCOMPARE(file.readValue(QStringLiteral("B"), Default), change == Removed ? Default : QStringLiteral("1"));
}

void TestSettingsFile::readsAfterSaveGiveNewValue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    // Two entries of one name, so that the deletion further down shows whether the second is
    // removed too.
    writeBytes(path, marked("PROGRAM_KISAYOL=Q\r\nprogram_kisayol=R\r\n"));
    setModified(path, -3600);
    const settings::SettingsFile file(path);
    QCOMPARE(file.readValue(Key, Default), QStringLiteral("Q"));

    QVERIFY(file.writeValue(Key, QStringLiteral("W")));
    // The read above found Q in an aged file and may have kept it; the save has to make that
    // invalid.
    QCOMPARE(file.readValue(Key, Default), QStringLiteral("W"));
    QCOMPARE(settings::SettingsFile(path).readValue(QStringLiteral("Program_Kisayol"), Default), QStringLiteral("W"));
    // Aged, so that this read is kept, and the next ones answer from it.
    setModified(path, -3500);
    QCOMPARE(file.readValue(Key, Default), QStringLiteral("W"));
    QVERIFY(file.writeValue(Key, QString()));
    // Checks two things at once: W would mean an outdated kept read, and R would mean that the
    // second entry was left in the file.
    QCOMPARE(file.readValue(Key, Default), Default);
    QCOMPARE(file.readValue(QStringLiteral("GÜNEŞ"), Default), Default);
}

void TestSettingsFile::unreadableLineWarnedOncePerVersion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    writeBytes(path, marked("PROGRAM_KISAYOL=\x81\r\n"));
    setModified(path, -3600);
    const settings::SettingsFile file(path);

    settingsWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepSettingsWarning);
    // The second read of the unchanged file must not warn again. An unreadable line is also no
    // error, so the error string ends up empty both times.
    for (int read = 0; read < 2; ++read) {
        QString error = QStringLiteral("stale");
        QCOMPARE(file.readValue(Key, Default, &error), Default);
        QCOMPARE(error, QString());
    }
    QCOMPARE(settingsWarnings.size(), 1);
    // Another version of the file is another warning.
    overwriteInPlace(path, marked("PROGRAM_KISAYOL=\x9D\r\n"));
    // The new content has the same size as the old, so the time is moved on by a second to mark it
    // as another version.
    setModified(path, -3599);
    QCOMPARE(file.readValue(Key, Default), Default);
    qInstallMessageHandler(previous);
    QCOMPARE(settingsWarnings.size(), 2);

    // Once the line is readable the value comes through; the earlier failure to read it must not
    // stick.
    overwriteInPlace(path, marked("PROGRAM_KISAYOL=Z\r\n"));
    setModified(path, -3598);
    QString error = QStringLiteral("stale");
    QCOMPARE(file.readValue(Key, Default, &error), QStringLiteral("Z"));
    QCOMPARE(error, QString());

    // A folder now stands where the file was. The kept Z must not be returned, and the read has to
    // report the error.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    error.clear();
    QCOMPARE(file.readValue(Key, Default, &error), Default);
    QVERIFY2(error.startsWith(QStringLiteral("Ayar dosyası okunamadı:\n") + path), qPrintable(error));
}

// Written out instead of using QTEST_GUILESS_MAIN, because the writer mode has to branch off
// before Qt Test reads the arguments and rejects --writer as unknown.
int main(int argc, char *argv[])
{
    // Must exist before either mode runs; killedSaveLeavesWholeFile() also needs it to find the
    // path of this executable.
    QCoreApplication app(argc, argv);
    // The count is three: the program's name, --writer and the path, as passed by
    // killedSaveLeavesWholeFile(). Any other arguments go on to Qt Test.
    if (argc == 3 && std::strcmp(argv[1], "--writer") == 0) return runWriter(QFile::decodeName(argv[2]));

    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSettingsFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_file.moc"
