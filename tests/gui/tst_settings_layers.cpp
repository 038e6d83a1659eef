// The settings as an administrator rolls them out: the machine's defaults under the user's settings.dat, the
// managed values over it, locked in the settings dialog and never saved into the user's file, and a damaged
// managed file ignored with one warning.
#include "app/SettingsController.h"
#include "app/SettingsDialog.h"
#include "fakes/FakeDesktop.h"
#include "settings/Store.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using settings::Setting;
using Layer = settings::Store::Layer;

Q_DECLARE_METATYPE(settings::Store::Layer)

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The warnings of the settings, counted while it lives.
class SettingsWarnings {
public:
    SettingsWarnings() { s_previous = qInstallMessageHandler(&SettingsWarnings::handle); }
    ~SettingsWarnings() { qInstallMessageHandler(s_previous); }
    static inline int count = 0;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && context.category && qstrcmp(context.category, "velmora.settings") == 0) ++count;
        s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

using SettingsDialogField = app::SettingsDialog::Field;

const SettingsDialogField *fieldOf(const app::SettingsDialog &dialog, Setting setting)
{
    for (const SettingsDialogField &field : dialog.fields())
        if (field.setting == setting) return &field;
    return nullptr;
}
} // namespace

class TestSettingsLayers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layers_data();
    void layers();
    void aChangedFileAppliesAtOnce();
};

void TestSettingsLayers::layers_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("managed");
    QTest::addColumn<QString>("value");    // the away time in effect
    QTest::addColumn<Layer>("layer");      // and where it comes from
    QTest::addColumn<int>("warnings");     // of the settings, while the files are read
    QTest::addColumn<QString>("typed");    // typed into the dialog before a save: the away time, then the repeat time
    QTest::addColumn<QByteArray>("saved"); // the user's file after the save

    const QByteArray user = "BILDIRIM_BOSTA_SN=300\r\n";
    QTest::newRow("user only") << QByteArray() << user << QByteArray() << u"300"_s << Layer::User << 0 << u"400 90"_s
                               << QByteArray("\xEF\xBB\xBF"
                                             "BILDIRIM_BOSTA_SN=400\r\nBILDIRIM_TEKRAR_SN=90\r\n");
    QTest::newRow("system default") << QByteArray("# the help-desk's\r\nBILDIRIM_BOSTA_SN=240\r\n") << QByteArray()
                                    << QByteArray() << u"240"_s << Layer::System << 0
                                    << u"240 90"_s
                                    // Left as the default gave it: still the machine's to change.
                                    << QByteArray("\xEF\xBB\xBF"
                                                  "BILDIRIM_TEKRAR_SN=90\r\n");
    QTest::newRow("user over system default") << QByteArray("BILDIRIM_BOSTA_SN=240\r\n") << user << QByteArray()
                                              << u"300"_s << Layer::User << 0 << QString() << QByteArray();
    QTest::newRow("managed over user") << QByteArray("BILDIRIM_BOSTA_SN=240\r\n") << user
                                       << QByteArray("BILDIRIM_BOSTA_SN=30\r\n") << u"30"_s << Layer::Managed << 0
                                       << QString() << QByteArray();
    // The dialog cannot change the locked value; whatever the user's file holds of it stays as it was.
    QTest::newRow("a save keeps the lock out of the user's file")
        << QByteArray() << QByteArray() << QByteArray("BILDIRIM_BOSTA_SN=30\r\n") << u"30"_s << Layer::Managed << 0
        << u"999 90"_s
        << QByteArray("\xEF\xBB\xBF"
                      "BILDIRIM_TEKRAR_SN=90\r\n");
    QTest::newRow("damaged managed file")
        << QByteArray() << user << QByteArray("BILDIRIM_BOSTA_SN=30\r\nBILDIRIM_TEKRAR_SN=0\r\nnot an entry\r\n")
        << u"300"_s << Layer::User << 1 << QString() << QByteArray();
    QTest::newRow("managed number out of range") << QByteArray() << user << QByteArray("BILDIRIM_BOSTA_SN=-1\r\n")
                                                 << u"300"_s << Layer::User << 1 << QString() << QByteArray();
    QTest::newRow("managed file not UTF-8") << QByteArray() << user << QByteArray("PROGRAM_ANASAYFA=\xFF\xFE\r\n")
                                            << u"300"_s << Layer::User << 1 << QString() << QByteArray();
}

void TestSettingsLayers::layers()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, managed);
    QFETCH(QString, value);
    QFETCH(Layer, layer);
    QFETCH(int, warnings);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const settings::Store::Files files{
        .user = dir.filePath(u"user.dat"_s),
        .system = {dir.filePath(u"first/settings.dat"_s), dir.filePath(u"second/settings.dat"_s)},
        .managed = {dir.filePath(u"first/managed.dat"_s), dir.filePath(u"second/managed.dat"_s)}};
    // The second folder of each list: the first, empty, is passed over.
    QVERIFY(QDir(dir.path()).mkpath(u"second"_s));
    if (!system.isEmpty()) writeBytes(files.system.at(1), system);
    if (!user.isEmpty()) writeBytes(files.user, user);
    if (!managed.isEmpty()) writeBytes(files.managed.at(1), managed);

    SettingsWarnings::count = 0;
    const SettingsWarnings counting;
    settings::Store store(files);
    QCOMPARE(store.value(Setting::AwaySeconds), value);
    QCOMPARE(store.layer(Setting::AwaySeconds), layer);
    // Read again (as every save and change does): a damaged file is not warned of twice.
    store.reload();
    QCOMPARE(SettingsWarnings::count, warnings);
    // The rest of a damaged file counts for nothing either.
    QCOMPARE(store.value(Setting::RepeatSeconds), u"60"_s);

    fakes::FakeDesktop desktop;
    QWidget window;
    app::SettingsController controller(desktop, &window, store);
    controller.openDialog();
    app::SettingsDialog *dialog = controller.dialog();
    QVERIFY(dialog);
    const SettingsDialogField *away = fieldOf(*dialog, Setting::AwaySeconds);
    const SettingsDialogField *repeat = fieldOf(*dialog, Setting::RepeatSeconds);
    QVERIFY(away && repeat);
    QCOMPARE(away->value(), value);
    const bool locked = layer == Layer::Managed;
    QCOMPARE(dialog->awaySecondsEdit->isEnabled(), !locked);
    QCOMPARE(dialog->isLocked(*away), locked);
    QCOMPARE(dialog->lockNote(Setting::AwaySeconds)->text(), u"Yöneticiniz tarafından ayarlandı"_s);
    QCOMPARE(!dialog->lockNote(Setting::AwaySeconds)->isHidden(), locked);
    QVERIFY(dialog->repeatSecondsEdit->isEnabled());
    QVERIFY(dialog->lockNote(Setting::RepeatSeconds)->isHidden());
    if (typed.isEmpty()) return;

    const QStringList values = typed.split(u' ');
    away->show(values.at(0));
    repeat->show(values.at(1));
    QVERIFY(controller.saveDialog());
    QCOMPARE(readBytes(files.user), saved);
    QCOMPARE(store.value(Setting::AwaySeconds), locked ? value : values.at(0));
    QCOMPARE(store.value(Setting::RepeatSeconds), values.at(1));
}

void TestSettingsLayers::aChangedFileAppliesAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const settings::Store::Files files{.user = dir.filePath(u"user.dat"_s),
                                       .system = {dir.filePath(u"settings.dat"_s)},
                                       .managed = {dir.filePath(u"managed.dat"_s)}};
    writeBytes(files.user, "PROGRAM_GELISTIRICI_ARACLARI=1\r\n");
    settings::Store store(files);
    store.watchFiles();
    fakes::FakeDesktop desktop;
    QWidget window;
    app::SettingsController controller(desktop, &window, store);
    controller.openDialog();
    app::SettingsDialog *dialog = controller.dialog();
    QVERIFY(dialog->awaySecondsEdit->isEnabled());

    // The administrator locks a value while the dialog is open, and turns the developer tools off.
    QSignalSpy spy(&store, &settings::Store::changed);
    writeBytes(files.managed.at(0), "BILDIRIM_BOSTA_SN=45\r\nPROGRAM_GELISTIRICI_ARACLARI=0\r\n");
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(dialog->awaySecondsEdit->text(), u"45"_s);
    QVERIFY(!dialog->awaySecondsEdit->isEnabled());
    QCOMPARE(store.number(Setting::DeveloperTools), 0);

    // Taken away again: the user's value holds once more.
    QVERIFY(QFile::remove(files.managed.at(0)));
    QTRY_COMPARE(store.number(Setting::DeveloperTools), 1);
    QTRY_VERIFY(dialog->awaySecondsEdit->isEnabled());
    QCOMPARE(store.layer(Setting::AwaySeconds), Layer::Default);
}

QTEST_MAIN(TestSettingsLayers)
#include "tst_settings_layers.moc"
