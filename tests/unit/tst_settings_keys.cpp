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

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "tst_settings_keys.moc"
