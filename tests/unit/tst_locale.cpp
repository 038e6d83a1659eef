// Which locale variables the program changes at start, from which environment: the character type
// becomes UTF-8, every other category keeps what the session gave it unless the system lacks its locale.
#include "platform/Locale.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

using namespace Qt::Literals::StringLiterals;
using Environment = QHash<QByteArray, QByteArray>;
using Kind = platform::CharacterType::Kind;

namespace {

// The changes as "NAME=value" or "-NAME", in order.
QStringList describe(const QList<platform::CharacterType::Change> &changes)
{
    QStringList result;
    for (const auto &c : changes)
        result.append(c.value ? QString::fromLatin1(c.name + '=' + *c.value) : QString::fromLatin1('-' + c.name));
    return result;
}

// Every category but LC_CTYPE set to value.
QStringList others(const QByteArray &value)
{
    QStringList result;
    for (const QByteArray &name : platform::CharacterType::otherCategories())
        result.append(QString::fromLatin1(name + '=' + value));
    return result;
}

// The imagined system's locales; any other name was never generated.
Kind probeOf(const QByteArray &locale)
{
    if (QList<QByteArray>{"C.UTF-8", "tr_TR.UTF-8", "de_DE.utf8"}.contains(locale)) return Kind::Utf8;
    if (QList<QByteArray>{"C", "POSIX", "tr_TR", "tr_TR.ISO-8859-9", "tr_TR@euro"}.contains(locale))
        return Kind::NotUtf8;
    return Kind::Missing;
}

const QStringList ctypeC{u"LC_CTYPE=C.UTF-8"_s};

} // namespace

class TestLocale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changes_data();
    void changes();
    void systemLocales();
    void applied();
};

void TestLocale::changes_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("no locale at all") << Environment{} << ctypeC;
    QTest::addRow("LANG=C") << Environment{{"LANG", "C"}} << ctypeC;
    QTest::addRow("LANG=POSIX") << Environment{{"LANG", "POSIX"}} << ctypeC;
    QTest::addRow("UTF-8 LANG: nothing") << Environment{{"LANG", "tr_TR.UTF-8"}} << QStringList{};
    QTest::addRow("C.UTF-8: nothing") << Environment{{"LC_ALL", "C.UTF-8"}} << QStringList{};
    QTest::addRow("UTF-8 LC_CTYPE over LANG=C: nothing")
        << Environment{{"LANG", "C"}, {"LC_CTYPE", "de_DE.utf8"}} << QStringList{};
    QTest::addRow("LC_ALL=C over a UTF-8 LANG")
        << Environment{{"LANG", "tr_TR.UTF-8"}, {"LC_ALL", "C"}} << others("C") + QStringList{u"-LC_ALL"_s} + ctypeC;
    QTest::addRow("LC_ALL=C over LC_TIME")
        << Environment{{"LC_ALL", "C"}, {"LC_TIME", "tr_TR.UTF-8"}} << others("C") + QStringList{u"-LC_ALL"_s} + ctypeC;
    QTest::addRow("LC_CTYPE=C, LANG and LC_MESSAGES kept")
        << Environment{{"LANG", "tr_TR.UTF-8"}, {"LC_MESSAGES", "de_DE.utf8"}, {"LC_CTYPE", "C"}} << ctypeC;
    QTest::addRow("LANG never generated") << Environment{{"LANG", "fr_FR.UTF-8"}} << others("C.UTF-8") + ctypeC;
    QTest::addRow("LANG never generated, its categories set")
        << Environment{{"LANG", "fr_FR.UTF-8"}, {"LC_TIME", "tr_TR.UTF-8"}, {"LC_CTYPE", "de_DE.utf8"}}
        << others("C.UTF-8").filter(QRegularExpression(u"^(?!LC_TIME)"_s));
    QTest::addRow("LC_TIME never generated")
        << Environment{{"LANG", "tr_TR.UTF-8"}, {"LC_TIME", "fr_FR.UTF-8"}} << QStringList{u"LC_TIME=C.UTF-8"_s};
    QTest::addRow("LC_ALL never generated")
        << Environment{{"LC_ALL", "fr_FR.UTF-8"}} << others("C.UTF-8") + QStringList{u"-LC_ALL"_s} + ctypeC;
    QTest::addRow("Turkish in Latin-5: the same language in UTF-8")
        << Environment{{"LANG", "tr_TR.ISO-8859-9"}} << QStringList{u"LC_CTYPE=tr_TR.UTF-8"_s};
    QTest::addRow("LC_ALL in Latin-5") << Environment{{"LC_ALL", "tr_TR"}}
                                       << others("tr_TR") + QStringList{u"-LC_ALL"_s, u"LC_CTYPE=tr_TR.UTF-8"_s};
    QTest::addRow("modifier left out") << Environment{{"LANG", "tr_TR@euro"}} << QStringList{u"LC_CTYPE=tr_TR.UTF-8"_s};
}

void TestLocale::changes()
{
    QFETCH(Environment, environment);
    QFETCH(QStringList, expected);
    const auto list =
        platform::CharacterType::changes([&](const char *name) { return environment.value(name); }, &probeOf);
    QCOMPARE(describe(list), expected);
}

void TestLocale::systemLocales()
{
    // glibc has C.UTF-8 built in; C is ASCII; a name that no system generates is missing.
    QCOMPARE(platform::CharacterType::probe("C.UTF-8"), Kind::Utf8);
    QCOMPARE(platform::CharacterType::probe("C"), Kind::NotUtf8);
    QCOMPARE(platform::CharacterType::probe("xx_YY.UTF-8"), Kind::Missing);
}

void TestLocale::applied()
{
    // A session whose German locale was never generated.
    if (platform::CharacterType::probe("de_DE.UTF-8") != Kind::Missing) QSKIP("de_DE.UTF-8 is generated here");
    ::unsetenv("LC_ALL");
    for (const QByteArray &name : platform::CharacterType::otherCategories() + QList<QByteArray>{"LC_CTYPE"})
        ::unsetenv(name.constData());
    ::setenv("LANG", "de_DE.UTF-8", 1);
    platform::CharacterType::apply();
    QCOMPARE(qgetenv("LC_CTYPE"), "C.UTF-8");
    QCOMPARE(qgetenv("LC_TIME"), "C.UTF-8");
    QCOMPARE(qgetenv("LC_MESSAGES"), "C.UTF-8");
    QCOMPARE(qgetenv("LANG"), "de_DE.UTF-8");
    // The C library now takes the environment as a whole, with a UTF-8 character type.
    QVERIFY(std::setlocale(LC_ALL, ""));
    QCOMPARE(QByteArray(nl_langinfo(CODESET)), "UTF-8");
    // The pages' language is still the session's.
    QCOMPARE(platform::systemLocaleName(), u"de_DE"_s);
    QCOMPARE(platform::userLocaleName(), u"de-DE"_s);
    // A copy of the program started again from here inherits the changed environment, and the session's
    // locale beside it.
    QCOMPARE(qgetenv("VELMORA_SESSION_LOCALE"), "de_DE.UTF-8");
}

QTEST_APPLESS_MAIN(TestLocale)
#include "tst_locale.moc"
