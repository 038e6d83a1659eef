// The table of settings entries: one row per setting and name, defaults that their own rules accept, and ranges
// that hold at their ends and refuse everything else.
#include "settings/Store.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Most of the checks walk settings::keys::All, so a row added to the table is tested without a
// change here. The slots ending in _data fill the rows for the slot of the same name, which QTest
// then runs once per row.
class TestSettingsKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAreDistinct();
    void defaultsAreInRange();
    void numbersOutsideTheRangeAreRefused_data();
    void numbersOutsideTheRangeAreRefused();
    void everyRangeOfTheTable_data();
    void everyRangeOfTheTable();
    void emptyValuesAreTheDefault();
    void namesAreFoundInAnyCase_data();
    void namesAreFoundInAnyCase();
};

void TestSettingsKeys::namesAreDistinct()
{
    // The file matches names without regard to case.
    QSet<QString> names;
    // Two names that differ only in case become one string in upper case. The set then holds fewer
    // names than the table has rows, and the comparison fails.
    for (const settings::Key &key : settings::keys::All)
        names.insert(key.nameString().toUpper());
    QCOMPARE(names.size(), qsizetype(settings::keys::All.size()));
}

void TestSettingsKeys::defaultsAreInRange()
{
    // Entries without a range are passed over, since number() is only put to use here for those
    // that have one.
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

// value_or(-1) folds a refusal into the number the rows expect. That stays unambiguous because the
// lowest accepted number is 7.
void TestSettingsKeys::numbersOutsideTheRangeAreRefused()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QCOMPARE(settings::keys::ProxyMaxConnections.number(value).value_or(-1), expected);
}

void TestSettingsKeys::everyRangeOfTheTable_data()
{
    QTest::addColumn<settings::Setting>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // The rows come from the table itself: whatever range a key has, its ends hold and a step beyond them does not,
    // nor anything but a whole number.
    for (const settings::Key &key : settings::keys::All) {
        if (!key.hasRange()) continue;
        // The row name joins the entry's name and the case, so a failure tells which entry broke.
        // For a range of 7 to 99 the rows are 7 and 99 accepted, then 6, 100, 7.5 and the word
        // refused.
        const auto row = [&](const char *what, const QString &value, bool accepted) {
            QTest::addRow("%s %s", qPrintable(key.nameString()), what) << key.setting << value << accepted;
        };
        row("lowest", QString::number(key.minimum), true);
        row("highest", QString::number(key.maximum), true);
        row("below", QString::number(key.minimum - 1), false);
        row("above", QString::number(key.maximum + 1), false);
        row("fraction", QString::number(key.minimum) + u".5"_s, false);
        row("word", u"altmış"_s, false);
    }
}

void TestSettingsKeys::everyRangeOfTheTable()
{
    QFETCH(settings::Setting, setting);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    const settings::Key &key = settings::key(setting);
    // The lookup must return the row of the setting asked for, or the checks below would test
    // another entry's range.
    QCOMPARE(key.setting, setting);
    QCOMPARE(key.number(value).has_value(), accepted);
    // A refused value is read as the default.
    QCOMPARE(key.effective(value), accepted ? value : key.defaultString());
}

void TestSettingsKeys::emptyValuesAreTheDefault()
{
    // Entries without a range are included, so an empty text has to give the default for them too.
    for (const settings::Key &key : settings::keys::All)
        QCOMPARE(key.effective(QString()), key.defaultString());
}

void TestSettingsKeys::namesAreFoundInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("setting"); // -1: none
    QTest::newRow("as written") << u"PROGRAM_KISAYOL"_s << int(settings::Setting::HotKeyLetter);
    QTest::newRow("lower case") << u"bildirim_ekran"_s << int(settings::Setting::PopupScreen);
    QTest::newRow("unknown") << u"PROGRAM_YOK"_s << -1;
    // This is the beginning of PROGRAM_KISAYOL, so a lookup that matched only the start of a name
    // would wrongly find it.
    QTest::newRow("a prefix") << u"PROGRAM_KISA"_s << -1;
}

void TestSettingsKeys::namesAreFoundInAnyCase()
{
    QFETCH(QString, name);
    QFETCH(int, setting);
    const settings::Key *key = settings::keyNamed(name);
    // keyNamed() gives a null pointer for an unknown name, which becomes the -1 of the rows.
    QCOMPARE(key ? int(key->setting) : -1, setting);
}

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "tst_settings_keys.moc"
