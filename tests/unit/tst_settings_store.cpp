// The settings store: one save writes the file once with every value, a refused value leaves the file and the
// values as they were, and changed(setting) tells of exactly the values that became others, by a save or by a
// change of the file from outside.
#include "settings/Store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using settings::Setting;

namespace {

using Values = QList<std::pair<Setting, QString>>;

// The old content is cut off on opening, and without the Text flag the \r\n endings reach the disk
// unchanged. The file is closed on return, so a store made afterwards sees all the bytes. A failed
// check here leaves only this helper, not the test that called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that can't be opened gives the same empty array as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the first argument of each recorded signal in the order of emission, so comparing the
// lists checks order and repeats as well as content.
QList<Setting> told(const QSignalSpy &spy)
{
    QList<Setting> settings;
    for (const QList<QVariant> &arguments : spy)
        settings.append(arguments.at(0).value<Setting>());
    return settings;
}

// How often a file of that name was put in place in folder (written, or renamed over the old one) since the watch
// began.
class Replacements {
public:
    Replacements(const QString &folder, const QString &name) : m_name(name.toLocal8Bit())
    {
        // Without IN_NONBLOCK the read loop in count() would wait forever once the queue is empty.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The folder is watched rather than the file, because a rename over the file puts another
        // inode in its place and a watch on the old one would miss later changes. IN_MOVED_TO
        // reports the rename, IN_CLOSE_WRITE a direct write.
        if (m_fd >= 0) inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~Replacements()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // Drains the waiting events and adds them to m_count, so a second call returns the total since
    // the watch began, not just the new ones.
    int count()
    {
        // The buffer is read as inotify_event records, so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Events for other names in the folder, such as a temporary file, don't count. The
                // name is padded with null bytes, and the comparison stops at the first.
                if (event->len > 0 && m_name == event->name) ++m_count;
                // Records vary in length: the fixed header is followed by len bytes of name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void aSaveWritesTheFileOnce();
    void aSaveTellsWhatChanged_data();
    void aSaveTellsWhatChanged();
    void aRefusedValueSavesNothing();
    void aReloadTellsOfChangesFromOutside();

private:
    QString path() const { return m_dir->filePath(u"settings.dat"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTest calls this before each test function and each data row, so every run starts in an empty
// folder. Replacing the pointer deletes the previous folder.
void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsStore::aSaveWritesTheFileOnce()
{
    writeBytes(path(), "# kept\r\nPROGRAM_ANASAYFA=destek.firma.com.tr\r\nBILDIRIM_BOSTA_SN=90\r\n");
    settings::Store store(path());
    // The watch begins after the file is prepared, so that first write isn't counted.
    Replacements replacements(m_dir->path(), u"settings.dat"_s);
    QVERIFY(replacements.watching());
    QVERIFY(store.save({{Setting::HotKeyLetter, u"K"_s},
                        {Setting::AwaySeconds, u"300"_s},
                        {Setting::RepeatSeconds, u"0"_s},
                        {Setting::QuietLetsCustomersRing, u"0"_s},
                        {Setting::PopupScreen, u"fare"_s}}));
    QCOMPARE(replacements.count(), 1);
    // The comment and the untouched entry stay, BILDIRIM_BOSTA_SN changes from 90 to 300 on its
    // own line, and the four new entries follow at the end. The file also gains a UTF-8 byte order
    // mark it didn't have.
    QCOMPARE(readBytes(path()), QByteArray("\xEF\xBB\xBF# kept\r\nPROGRAM_ANASAYFA=destek.firma.com.tr\r\n"
                                           "BILDIRIM_BOSTA_SN=300\r\nPROGRAM_KISAYOL=K\r\nBILDIRIM_TEKRAR_SN=0\r\n"
                                           "BILDIRIM_SESSIZ_MUSTERI=0\r\nBILDIRIM_EKRAN=fare\r\n"));
    QCOMPARE(store.number(Setting::AwaySeconds), 300);
    QCOMPARE(store.value(Setting::PopupScreen), u"fare"_s);
}

void TestSettingsStore::aSaveTellsWhatChanged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Values>("saved");
    QTest::addColumn<QList<Setting>>("changed");
    const QByteArray file = "PROGRAM_KISAYOL=K\r\nBILDIRIM_BOSTA_SN=300\r\n";
    QTest::newRow("the same values") << file
                                     << Values{{Setting::HotKeyLetter, u"K"_s}, {Setting::AwaySeconds, u"300"_s}}
                                     << QList<Setting>{};
    QTest::newRow("one of two") << file << Values{{Setting::HotKeyLetter, u"K"_s}, {Setting::AwaySeconds, u"30"_s}}
                                << QList<Setting>{Setting::AwaySeconds};
    QTest::newRow("the default written out")
        << QByteArray() << Values{{Setting::AwaySeconds, u"180"_s}} << QList<Setting>{};
    // An empty value reads as the default, which differs from K, so the change is told.
    QTest::newRow("cleared back to the default")
        << file << Values{{Setting::HotKeyLetter, QString()}} << QList<Setting>{Setting::HotKeyLetter};
    // The popup entry is saved first but told second: the signals follow the table, not the list
    // passed in.
    QTest::newRow("new entries, in the table's order")
        << QByteArray() << Values{{Setting::PopupScreen, u"pencere"_s}, {Setting::HotKeyLetter, u"Q"_s}}
        << QList<Setting>{Setting::HotKeyLetter, Setting::PopupScreen};
}

void TestSettingsStore::aSaveTellsWhatChanged()
{
    QFETCH(QByteArray, file);
    // The alias keeps the comma of std::pair out of the macro's arguments.
    QFETCH(Values, saved);
    QFETCH(QList<Setting>, changed);
    writeBytes(path(), file);
    settings::Store store(path());
    QSignalSpy spy(&store, &settings::Store::changed);
    QVERIFY(store.save(saved));
    QCOMPARE(told(spy), changed);
    // effective() turns the empty value of the cleared row into the default the store should now
    // return.
    for (const auto &[setting, value] : saved)
        QCOMPARE(store.value(setting), settings::key(setting).effective(value));
}

void TestSettingsStore::aRefusedValueSavesNothing()
{
    const QByteArray before = "PROGRAM_KISAYOL=K\r\n";
    writeBytes(path(), before);
    settings::Store store(path());
    QSignalSpy spy(&store, &settings::Store::changed);
    QString error;
    // The letter Q is acceptable and comes first, yet the line break in the address refuses the
    // whole save, so K must remain both in the file and in the store.
    QVERIFY(!store.save({{Setting::HotKeyLetter, u"Q"_s}, {Setting::HomeAddress, u"a\nb"_s}}, &error));
    QVERIFY(error.contains(u"PROGRAM_ANASAYFA"_s));
    QCOMPARE(readBytes(path()), before);
    QCOMPARE(store.value(Setting::HotKeyLetter), u"K"_s);
    QCOMPARE(spy.count(), 0);
}

void TestSettingsStore::aReloadTellsOfChangesFromOutside()
{
    writeBytes(path(), "BILDIRIM_TEKRAR_SN=60\r\nBILDIRIM_EKRAN=fare\r\n");
    settings::Store store(path());
    QSignalSpy spy(&store, &settings::Store::changed);
    // A value out of its range is the default, which it already was.
    writeBytes(path(), "BILDIRIM_TEKRAR_SN=99999\r\nBILDIRIM_EKRAN=pencere\r\n");
    // No event loop runs here, so the signals counted next must come from within this call.
    store.reload();
    QCOMPARE(told(spy), QList<Setting>{Setting::PopupScreen});
    // The store returns 60, not the 99999 that stands in the file.
    QCOMPARE(store.value(Setting::RepeatSeconds), u"60"_s);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
