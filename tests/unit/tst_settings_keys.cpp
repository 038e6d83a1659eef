// The table of settings entries: one row per name, defaults that their own rules accept, ranges kept.
#include "settings/Keys.h"

#include <QSet>
#include <QTest>

class TestSettingsKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAreDistinct();
    void defaultsAreInRange();
    void numbersOutsideTheRangeAreRefused_data();
    void numbersOutsideTheRangeAreRefused();
    void notificationValues_data();
    void notificationValues();
};

void TestSettingsKeys::namesAreDistinct()
{
    // The file matches names without regard to case.
    QSet<QString> names;
    for (const settings::Key &key : settings::keys::All)
        names.insert(key.nameString().toUpper());
    QCOMPARE(names.size(), qsizetype(settings::keys::All.size()));
}

void TestSettingsKeys::defaultsAreInRange()
{
    for (const settings::Key &key : settings::keys::All)
        if (key.hasRange()) QVERIFY2(key.number(key.defaultString()).has_value(), qPrintable(key.nameString()));
}

void TestSettingsKeys::numbersOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected"); // -1: refused
    QTest::newRow("lowest") << QStringLiteral("7") << 7;
    QTest::newRow("highest") << QStringLiteral("99") << 99;
    QTest::newRow("below") << QStringLiteral("6") << -1;
    QTest::newRow("above") << QStringLiteral("100") << -1;
    QTest::newRow("not a number") << QStringLiteral("12a") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestSettingsKeys::numbersOutsideTheRangeAreRefused()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QCOMPARE(settings::keys::ProxyMaxConnections.number(value).value_or(-1), expected);
}

void TestSettingsKeys::notificationValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected"); // -1: refused
    QTest::newRow("away default") << u"BILDIRIM_BOSTA_SN"_qs << u"180"_qs << 180;
    QTest::newRow("away off") << u"BILDIRIM_BOSTA_SN"_qs << u"0"_qs << 0;
    QTest::newRow("away negative") << u"BILDIRIM_BOSTA_SN"_qs << u"-5"_qs << -1;
    QTest::newRow("away a day") << u"BILDIRIM_BOSTA_SN"_qs << u"86400"_qs << 86400;
    QTest::newRow("away beyond a day") << u"BILDIRIM_BOSTA_SN"_qs << u"86401"_qs << -1;
    QTest::newRow("away fraction") << u"BILDIRIM_BOSTA_SN"_qs << u"2.5"_qs << -1;
    QTest::newRow("repeat default") << u"BILDIRIM_TEKRAR_SN"_qs << u"60"_qs << 60;
    QTest::newRow("repeat off") << u"BILDIRIM_TEKRAR_SN"_qs << u"0"_qs << 0;
    QTest::newRow("repeat an hour") << u"BILDIRIM_TEKRAR_SN"_qs << u"3600"_qs << 3600;
    QTest::newRow("repeat beyond") << u"BILDIRIM_TEKRAR_SN"_qs << u"3601"_qs << -1;
    QTest::newRow("repeat word") << u"BILDIRIM_TEKRAR_SN"_qs << u"altmış"_qs << -1;
    QTest::newRow("quiet on") << u"BILDIRIM_SESSIZ_MUSTERI"_qs << u"1"_qs << 1;
    QTest::newRow("quiet off") << u"BILDIRIM_SESSIZ_MUSTERI"_qs << u"0"_qs << 0;
    QTest::newRow("quiet two") << u"BILDIRIM_SESSIZ_MUSTERI"_qs << u"2"_qs << -1;
}

void TestSettingsKeys::notificationValues()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(int, expected);
    const auto key = std::find_if(settings::keys::All.cbegin(), settings::keys::All.cend(),
                                  [&](const settings::Key &k) { return k.nameString() == name; });
    QVERIFY(key != settings::keys::All.cend());
    QCOMPARE(key->number(value).value_or(-1), expected);
}

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "tst_settings_keys.moc"
