// The locale name the browser is given, and the home address read from the settings.
#include "app/SettingsController.h"
#include "platform/Locale.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestStartUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void localeName_data();
    void localeName();
    void userLocaleNeverEmpty();
    void homeAddress_data();
    void homeAddress();
};

void TestStartUp::localeName_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("browser");
    QTest::newRow("Turkish") << u"tr_TR"_s << u"tr-TR"_s;
    QTest::newRow("German") << u"de_DE"_s << u"de-DE"_s;
    // The encoding and the modifier are cut off, and the underscore becomes a hyphen:
    // "de_DE.UTF-8" gives "de-DE".
    QTest::newRow("with encoding") << u"de_DE.UTF-8"_s << u"de-DE"_s;
    QTest::newRow("with modifier") << u"sr_RS@latin"_s << u"sr-RS"_s;
    QTest::newRow("language only") << u"fi"_s << u"fi"_s;
    // "C" and "POSIX" name no language, so the result is empty and the choice of a default is left
    // to the caller.
    QTest::newRow("C") << u"C"_s << u""_s;
    QTest::newRow("POSIX") << u"POSIX"_s << u""_s;
    QTest::newRow("nothing") << u""_s << u""_s;
}

void TestStartUp::localeName()
{
    QFETCH(QString, system);
    QFETCH(QString, browser);
    QCOMPARE(platform::browserLocaleName(system), browser);
}

void TestStartUp::userLocaleNeverEmpty()
{
    // The test command may run with any locale, or none (C): the name is a language tag either way.
    const QString name = platform::userLocaleName();
    QVERIFY(!name.isEmpty());
    QVERIFY(!name.contains(QLatin1Char('_')));
    // When the system's name converts to nothing, the fixed default must come back. With any other
    // locale this check does not apply.
    if (platform::browserLocaleName(platform::systemLocaleName()).isEmpty()) QCOMPARE(name, QStringLiteral("tr-TR"));
}

void TestStartUp::homeAddress_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("url");
    // Asked from the code itself, as its port is not written down here; the test below checks how
    // it starts.
    const QString demo = app::SettingsController::homeAddressFrom(QString()).toString();
    QTest::newRow("absent: the bundled demo") << u""_s << demo;
    // Blanks are trimmed before the setting is judged, so this counts as absent.
    QTest::newRow("blanks only") << u"   "_s << demo;
    QTest::newRow("host name") << u"destek.firma.com.tr"_s << u"http://destek.firma.com.tr"_s;
    QTest::newRow("address") << u"https://destek.firma.com.tr/panel/"_s << u"https://destek.firma.com.tr/panel/"_s;
    QTest::newRow("address with port") << u"http://127.0.0.1:9000/operator/live"_s
                                       << u"http://127.0.0.1:9000/operator/live"_s;
    QTest::newRow("surrounding blanks") << u" destek.firma.com.tr "_s << u"http://destek.firma.com.tr"_s;
    // A scheme without a host leads nowhere, so the demo address is used instead.
    QTest::newRow("no host") << u"http://"_s << demo;
}

void TestStartUp::homeAddress()
{
    QFETCH(QString, setting);
    QFETCH(QString, url);
    QCOMPARE(app::SettingsController::homeAddressFrom(setting).toString(), url);
    // Guards the expected values above: if the default were empty, the rows that compare with it
    // would still pass.
    QVERIFY(
        app::SettingsController::homeAddressFrom(QString()).toString().startsWith(QLatin1String("http://127.0.0.1:")));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
