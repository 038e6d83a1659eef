// Unit tests of the pure notice protocol: key filter, lenient parse, typed reads, kinds, trimming, folding,
// identifiers.

#include "notify/NoticeProtocol.h"

#include <QTest>

#include <sstream>

using json = nlohmann::json;

namespace {

// Test texts are written in UTF-8 in this source file.
QString U(const char *utf8)
{
    // Reads up to the terminating NUL, so text that contains a NUL itself cannot be made with this
    // and goes through WithNul.
    return QString::fromUtf8(utf8);
}

json MustParse(const QString &text)
{
    const std::optional<json> v = notify::parseNoticePayload(text);
    // QVERIFY cannot be used here because it returns without a value. qFatal ends the whole test
    // program, so a payload that fails to parse stops the remaining cases too; use this helper
    // just for payloads that must parse.
    if (!v) qFatal("payload does not parse: %s", qPrintable(text));
    return *v;
}

QString WithNul(const char *before, const char *after)
{
    // The NUL is joined on as a QChar, because inside a C string it would end the text: U("a\0b")
    // gives just "a".
    return U(before) + QChar(char16_t(0)) + U(after);
}

} // namespace

class TstNoticeProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hasNoticeKeys_data();
    void hasNoticeKeys();
    void parse_data();
    void parse();
    void parseDepthGuard();
    void parseNeverCrashes();
    void nonObjectTopLevel_data();
    void nonObjectTopLevel();
    void readInt_data();
    void readInt();
    void readString_data();
    void readString();
    void readBool_data();
    void readBool();
    void kinds_data();
    void kinds();
    void trim_data();
    void trim();
    void titleNeverTrimmed();
    void longTextsAreCut_data();
    void longTextsAreCut();
    void fold_data();
    void fold();
    void foldTableComplete();
    void fupEngKeepsLength_data();
    void fupEngKeepsLength();
    void identifiers_data();
    void identifiers();
    void identifierValue();
    void sound_data();
    void sound();
    void emptyPayload();
    void wholeMessage();
};

// ---------------------------------------------------------------- key filter

void TstNoticeProtocol::hasNoticeKeys_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("expected");
    QTest::newRow("both keys") << U(R"({"ntitle":"a","nmsg":"b"})") << true;
    QTest::newRow("reverse order") << U("nmsg ntitle") << true;
    // The filter is a plain text search that knows nothing of JSON, so words inside a value pass
    // it. emptyPayload follows such a message through to the notice.
    QTest::newRow("inside values") << U(R"({"x":"ntitle nmsg"})") << true;
    QTest::newRow("adjacent") << U("ntitlenmsg") << true;
    QTest::newRow("not JSON but both") << U("hello ntitle and nmsg") << true;
    QTest::newRow("only ntitle") << U(R"({"ntitle":"a"})") << false;
    QTest::newRow("only nmsg") << U(R"({"nmsg":"a"})") << false;
    // The search respects case, as do the typed reads further down, so a payload with NTITLE is no
    // notice.
    QTest::newRow("upper case ntitle") << U(R"({"NTITLE":"a","nmsg":"b"})") << false;
    QTest::newRow("upper case nmsg") << U(R"({"ntitle":"a","NMSG":"b"})") << false;
    QTest::newRow("broken word") << U("ntit le nmsg") << false;
    QTest::newRow("empty") << QString() << false;
}

void TstNoticeProtocol::hasNoticeKeys()
{
    QFETCH(QString, message);
    QFETCH(bool, expected);
    QCOMPARE(notify::hasNoticeKeys(message), expected);
}

// ---------------------------------------------------------------- lenient parse

void TstNoticeProtocol::parse_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("dump"); // the value read, as compact JSON

    QTest::newRow("object") << U(R"({"a":1})") << true << U(R"({"a":1})");
    QTest::newRow("leading blanks") << U(" \r\n\t {\"a\":1}") << true << U(R"({"a":1})");
    QTest::newRow("trailing blanks") << U("{\"a\":1} \r\n") << true << U(R"({"a":1})");
    // Parsing ends with the first complete value and what follows is not examined. The rows below
    // vary the tail: extra brackets, a second object, broken JSON.
    QTest::newRow("garbage after") << U(R"({"a":1} garbage {)") << true << U(R"({"a":1})");
    QTest::newRow("extra braces after") << U(R"({"a":1}}}]])") << true << U(R"({"a":1})");
    QTest::newRow("second object ignored") << U(R"({"a":1}{"b":2})") << true << U(R"({"a":1})");
    QTest::newRow("invalid JSON after") << U(R"({"a":1},'x':)") << true << U(R"({"a":1})");
    // U+FEFF becomes the three bytes EF BB BF in UTF-8, which the parser skips at the start of its
    // input.
    QTest::newRow("byte-order mark") << (QChar(char16_t(0xFEFF)) + U(R"({"a":1})")) << true << U(R"({"a":1})");
    QTest::newRow("duplicate key, last wins") << U(R"({"a":1,"a":2})") << true << U(R"({"a":2})");
    QTest::newRow("nested") << U(R"({"a":{"b":[1,{"c":null}]},"d":[]})") << true
                            << U(R"({"a":{"b":[1,{"c":null}]},"d":[]})");
    QTest::newRow("array top level") << U("[1,2] tail") << true << U("[1,2]");
    // A number has no closing mark, so it ends at the first character that cannot belong to it:
    // 42abc reads as 42.
    QTest::newRow("number top level") << U("42abc") << true << U("42");
    QTest::newRow("string top level") << U(R"("s" tail)") << true << U(R"("s")");
    QTest::newRow("literal then garbage") << U("truex") << true << U("true");
    QTest::newRow("null top level") << U("null") << true << U("null");
    QTest::newRow("Turkish text") << U(R"({"t":"Şükrü Öğüt İı"})") << true << U(R"({"t":"Şükrü Öğüt İı"})");
    QTest::newRow("escaped Turkish") << U(R"({"t":"\u015e\u0131"})") << true << U(R"({"t":"Şı"})");

    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("only blanks") << U(" \r\n ") << false << QString();
    QTest::newRow("plain text") << U("hello ntitle nmsg") << false << QString();
    // Leniency covers what comes after the value, not the value itself. An object that is cut
    // short yields nothing, not even the ntitle already read.
    QTest::newRow("truncated object") << U(R"({"ntitle":"a","nmsg":)") << false << QString();
    QTest::newRow("unterminated string") << U(R"({"ntitle":"a)") << false << QString();
    QTest::newRow("single quotes") << U("{'ntitle':'a'}") << false << QString();
    QTest::newRow("trailing comma") << U(R"({"a":1,})") << false << QString();
    QTest::newRow("unquoted key") << U("{ntitle:1}") << false << QString();
    QTest::newRow("comment") << U("/*c*/{}") << false << QString();
    QTest::newRow("garbage before") << U(R"(x{"a":1})") << false << QString();
    // 1e400 is beyond the range of a double (about 1.8e308). The parser reports this as an error
    // and does not store infinity.
    QTest::newRow("number overflow") << U(R"({"a":1e400})") << false << QString();
    QTest::newRow("lone surrogate escape") << U(R"({"a":"\ud800"})") << false << QString();
    // This is an ordinary literal, not a raw one, so the \t is a real tab byte. JSON forbids
    // unescaped control characters inside strings.
    QTest::newRow("raw control in string") << U("{\"a\":\"x\ty\"}") << false << QString();
}

void TstNoticeProtocol::parse()
{
    QFETCH(QString, message);
    QFETCH(bool, ok);
    QFETCH(QString, dump);
    const std::optional<json> v = notify::parseNoticePayload(message);
    // Must come before the dump: on a mismatch it leaves the function, so an empty optional is not
    // dereferenced below.
    QCOMPARE(v.has_value(), ok);
    if (ok) QCOMPARE(QString::fromStdString(v->dump()), dump);

    // The same verdict and value as nlohmann's own stream extraction, the leniency the design names.
    std::istringstream in(message.toStdString());
    // The stream operator reads one value and leaves the rest of the stream alone, which gives an
    // independent reference for each row. A syntax error and a number out of range throw different
    // types, both derived from json::exception.
    json viaStream;
    bool streamOk = true;
    try {
        in >> viaStream;
    } catch (const json::exception &) {
        streamOk = false;
    }
    QCOMPARE(streamOk, ok);
    if (ok) QVERIFY(viaStream == *v);
}

void TstNoticeProtocol::parseDepthGuard()
{
    const auto nested = [](std::size_t depth) -> QString {
        // nested(3) is "[[[]]]": the depth equals the number of opening brackets, with no value
        // inside the innermost pair.
        return QString(qsizetype(depth), QLatin1Char('[')) + QString(qsizetype(depth), QLatin1Char(']'));
    };
    QVERIFY(notify::parseNoticePayload(nested(notify::MaxNoticeDepth)).has_value());
    QVERIFY(!notify::parseNoticePayload(nested(notify::MaxNoticeDepth + 1)).has_value());

    // Objects count as well as arrays; the limit covers the whole value, not only the key read.
    QString objects;
    // Opens MaxNoticeDepth objects around a single number. The number adds no level, so this text
    // sits exactly at the limit and must parse.
    for (std::size_t i = 0; i < notify::MaxNoticeDepth; ++i)
        objects += U(R"({"a":)");
    objects += U("1") + QString(qsizetype(notify::MaxNoticeDepth), QLatin1Char('}'));
    QVERIFY(notify::parseNoticePayload(objects).has_value());
    // The array is at the limit by itself and the object around it adds one level, so the total is
    // MaxNoticeDepth + 1 and the payload is refused.
    QVERIFY(!notify::parseNoticePayload(U(R"({"ntitle":"x","nmsg":)") + nested(notify::MaxNoticeDepth) + U("}"))
                 .has_value());

    // Very deep input, closed or not, fails quietly.
    QVERIFY(!notify::parseNoticePayload(nested(200000)).has_value());
    // A million brackets that are never closed: the guard has to act while reading, and the answer
    // must be an empty optional, not an exhausted stack.
    QVERIFY(!notify::parseNoticePayload(QString(1000000, QLatin1Char('['))).has_value());

    // Deep garbage after the first value is not looked at.
    QVERIFY(notify::parseNoticePayload(U(R"({"a":1})") + QString(1000000, QLatin1Char('['))).has_value());

    // A value at the limit can be read as text (dump recurses once per level).
    const json deep = MustParse(U(R"({"ntitle":)") + nested(notify::MaxNoticeDepth - 1) + U("}"));
    // One object plus MaxNoticeDepth - 1 arrays reaches the limit exactly. Compact output adds no
    // blanks, so the text read back equals the brackets put in.
    QCOMPARE(notify::readString(deep, "ntitle"), nested(notify::MaxNoticeDepth - 1));
}

void TstNoticeProtocol::parseNeverCrashes()
{
    // Every prefix of a real payload, and the payload with odd code units put in, parse or fail without throwing.
    const QString full = U(R"({"ntype":2,"ntitle":"Şükrü","nmsg":"Ali: selam \u00e7\ud83d\ude00","nsound":true})");
    for (qsizetype n = 0; n <= full.size(); ++n) {
        const std::optional<json> v = notify::parseNoticePayload(full.left(n));
        // The object closes with the last character, so every shorter prefix is incomplete. The
        // loop runs to full.size() inclusive to cover the one length that succeeds, and starts at
        // 0 to cover empty input.
        QCOMPARE(v.has_value(), n == full.size());
    }
    const QChar odd[] = {QChar(char16_t(0)), QChar(char16_t(0xD800)), QChar(char16_t(0xDC00)), QChar(char16_t(0xFFFF)),
                         QChar(char16_t(0x7F))};
    for (qsizetype n = 0; n < full.size(); ++n)
        for (const QChar c : odd) {
            QString s = full;
            s.insert(n, c);
            const std::optional<json> v = notify::parseNoticePayload(s);
            // There is no verdict to compare here, since some insertions are harmless: U+007F
            // inside a string, for instance, is legal JSON. What parses is also composed, so that
            // the later steps meet the odd characters too.
            if (v) (void)notify::composeNotice(*v);
        }
    // A lone surrogate inside a string survives as a replacement, not as broken UTF-8.
    const std::optional<json> v =
        notify::parseNoticePayload(U(R"({"ntitle":")") + QChar(char16_t(0xD800)) + U(R"("})"));
    QVERIFY(v.has_value());
    QCOMPARE(notify::readString(*v, "ntitle").size(), 1);
    // Fourteen characters: two braces, eight for the quoted key, the colon, and three for the
    // quoted replacement character. dump throws on bytes that are not valid UTF-8, so reaching
    // this count also shows that the stored string is well formed.
    QCOMPARE(QString::fromStdString(v->dump()).size(), 14);
}

void TstNoticeProtocol::nonObjectTopLevel_data()
{
    QTest::addColumn<QString>("message");
    // The array holds a complete notice, yet the reads look for keys in the top-level object and
    // do not descend, so the defaults are expected.
    QTest::newRow("array") << U(R"([{"ntype":1,"ntitle":"t","nmsg":"m","nsound":true}])");
    // Contains both key words and would pass hasNoticeKeys; the type of the parsed value is what
    // makes it empty.
    QTest::newRow("string") << U(R"("ntitle nmsg")");
    QTest::newRow("number") << U("1");
    QTest::newRow("true") << U("true");
    QTest::newRow("null") << U("null");
}

void TstNoticeProtocol::nonObjectTopLevel()
{
    QFETCH(QString, message);
    const json v = MustParse(message);
    QCOMPARE(notify::readInt(v, "ntype"), 0);
    QCOMPARE(notify::readString(v, "ntitle"), QString());
    QCOMPARE(notify::readString(v, "nmsg"), QString());
    QCOMPARE(notify::readBool(v, "nsound"), false);
    const notify::NoticeContent n = notify::composeNotice(v);
    QCOMPARE(n.title, QString());
    QCOMPARE(n.text, QString());
    QCOMPARE(n.id, U("(_)"));
    QCOMPARE(n.displayMs, 15000);
    QCOMPARE(n.sound, false);
}

// ---------------------------------------------------------------- typed reads

void TstNoticeProtocol::readInt_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("integer 2") << U(R"({"ntype":2})") << 2;
    QTest::newRow("integer 0") << U(R"({"ntype":0})") << 0;
    QTest::newRow("negative") << U(R"({"ntype":-7})") << -7;
    QTest::newRow("int32 max") << U(R"({"ntype":2147483647})") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
    // wider type than the column holds.
    QTest::newRow("int32 min") << U(R"({"ntype":-2147483648})") << qint32(-2147483647 - 1);
    // Integers outside the 32-bit range keep their low 32 bits, read as two's complement. 2^31 is
    // the pattern 0x80000000, which is the smallest qint32.
    QTest::newRow("2^31 wraps") << U(R"({"ntype":2147483648})") << qint32(-2147483647 - 1);
    QTest::newRow("2^32+1") << U(R"({"ntype":4294967297})") << 1;
    QTest::newRow("2^32+2") << U(R"({"ntype":4294967298})") << 2;
    // The same rule from below: the low 32 bits of -2^31 - 1 are 0x7FFFFFFF, so the result turns
    // positive.
    QTest::newRow("-2^31-1") << U(R"({"ntype":-2147483649})") << 2147483647;
    QTest::newRow("-2^32-1") << U(R"({"ntype":-4294967297})") << -1;
    QTest::newRow("int64 min") << U(R"({"ntype":-9223372036854775808})") << 0;
    QTest::newRow("unsigned 2^63") << U(R"({"ntype":9223372036854775808})") << 0;
    QTest::newRow("unsigned max") << U(R"({"ntype":18446744073709551615})") << -1;
    // One more than the largest unsigned 64-bit value, so the parser stores it as a double. This
    // row therefore takes the path for floating-point numbers, unlike the one above it.
    QTest::newRow("beyond uint64 (float 2^64)") << U(R"({"ntype":18446744073709551616})") << 0;

    // A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Rounding halves away
    // from zero would give 3 here and turn a kind 2 notice into a kind 3 one.
    QTest::newRow("2.5 half to even") << U(R"({"ntype":2.5})") << 2;
    QTest::newRow("3.5 half to even") << U(R"({"ntype":3.5})") << 4;
    QTest::newRow("0.5") << U(R"({"ntype":0.5})") << 0;
    QTest::newRow("1.5") << U(R"({"ntype":1.5})") << 2;
    QTest::newRow("-0.5") << U(R"({"ntype":-0.5})") << 0;
    QTest::newRow("-2.5") << U(R"({"ntype":-2.5})") << -2;
    QTest::newRow("-3.5") << U(R"({"ntype":-3.5})") << -4;
    QTest::newRow("2.4999") << U(R"({"ntype":2.4999})") << 2;
    QTest::newRow("2.5001") << U(R"({"ntype":2.5001})") << 3;
    QTest::newRow("-2.6") << U(R"({"ntype":-2.6})") << -3;
    QTest::newRow("2.0") << U(R"({"ntype":2.0})") << 2;
    QTest::newRow("exponent 2e0") << U(R"({"ntype":2e0})") << 2;
    QTest::newRow("float 2^32+2") << U(R"({"ntype":4294967298.0})") << 2;
    QTest::newRow("float 2^31") << U(R"({"ntype":2147483648.0})") << qint32(-2147483647 - 1);
    // Rounded first, then reduced like an integer: 10000000000 - 2 * 4294967296 = 1410065408.
    QTest::newRow("float 1e10") << U(R"({"ntype":1e10})") << 1410065408;
    // A double still holds each whole number up to 2^53, so the final 1 is exact and survives as
    // the low 32 bits. Clamping to the int range would lose it.
    QTest::newRow("float 2^52+1") << U(R"({"ntype":4503599627370497.0})") << 1;
    // Far outside any integer type, where a direct cast in C++ is undefined. Zero also agrees with
    // the wrapping rule, since a double of this size is a multiple of 2^32.
    QTest::newRow("float 1e300") << U(R"({"ntype":1e300})") << 0;
    QTest::newRow("float -1e300") << U(R"({"ntype":-1e300})") << 0;
    QTest::newRow("tiny float") << U(R"({"ntype":1e-300})") << 0;

    QTest::newRow("true") << U(R"({"ntype":true})") << 1;
    QTest::newRow("false") << U(R"({"ntype":false})") << 0;

    QTest::newRow("string 2") << U(R"({"ntype":"2"})") << 2;
    QTest::newRow("string -12") << U(R"({"ntype":"-12"})") << -12;
    QTest::newRow("string +2") << U(R"({"ntype":"+2"})") << 2;
    QTest::newRow("string 007") << U(R"({"ntype":"007"})") << 7;
    // A string counts as a number when it is all ASCII digits after at most one sign. A blank, a
    // point, an exponent or a hex prefix makes the whole string 0; no leading part is used.
    QTest::newRow("string leading blank") << U(R"({"ntype":" 2"})") << 0;
    QTest::newRow("string trailing blank") << U(R"({"ntype":"2 "})") << 0;
    QTest::newRow("string 2.0") << U(R"({"ntype":"2.0"})") << 0;
    QTest::newRow("string 1e3") << U(R"({"ntype":"1e3"})") << 0;
    QTest::newRow("string hex") << U(R"({"ntype":"0x10"})") << 0;
    QTest::newRow("string non-numeric") << U(R"({"ntype":"abc"})") << 0;
    QTest::newRow("string empty") << U(R"({"ntype":""})") << 0;
    QTest::newRow("string sign only") << U(R"({"ntype":"-"})") << 0;
    QTest::newRow("string double sign") << U(R"({"ntype":"--2"})") << 0;
    QTest::newRow("string Arabic-Indic digit") << U(R"({"ntype":"٢"})") << 0;
    QTest::newRow("string 2^32+2 wraps") << U(R"({"ntype":"4294967298"})") << 2;
    QTest::newRow("string -2^31-1 wraps") << U(R"({"ntype":"-2147483649"})") << 2147483647;
    // Too long even for 64 bits, yet the value still wraps. The digits are 10^23 - 1, and 10^23
    // leaves -159383552 modulo 2^32, so one less is -159383553.
    QTest::newRow("string very long") << U(R"({"ntype":"99999999999999999999999"})") << -159383553;
    QTest::newRow("string very long negative") << U(R"({"ntype":"-99999999999999999999999"})") << 159383553;

    QTest::newRow("object") << U(R"({"ntype":{"a":2}})") << 0;
    QTest::newRow("empty object") << U(R"({"ntype":{}})") << 0;
    QTest::newRow("array") << U(R"({"ntype":[2]})") << 0;
    QTest::newRow("null") << U(R"({"ntype":null})") << 0;
    QTest::newRow("absent") << U(R"({"ntitle":"a"})") << 0;
    QTest::newRow("other case key") << U(R"({"NTYPE":2,"nType":2})") << 0;
    // Lookup covers the top-level object alone; an ntype inside another value has no effect.
    QTest::newRow("nested key not read") << U(R"({"x":{"ntype":2}})") << 0;
}

void TstNoticeProtocol::readInt()
{
    QFETCH(QString, payload);
    QFETCH(qint32, expected);
    QCOMPARE(notify::readInt(MustParse(payload), "ntype"), expected);
}

void TstNoticeProtocol::readString_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("expected");

    QTest::newRow("string") << U(R"({"ntitle":"Merhaba"})") << U("Merhaba");
    QTest::newRow("empty string") << U(R"({"ntitle":""})") << QString();
    QTest::newRow("Turkish") << U(R"({"ntitle":"Şükrü Öğüt İı çÇğĞ"})") << U("Şükrü Öğüt İı çÇğĞ");
    QTest::newRow("escaped Turkish") << U(R"({"ntitle":"\u015e\u00fc\u0130"})") << U("Şüİ");
    QTest::newRow("surrogate pair") << U(R"({"ntitle":"a\ud83d\ude00b"})") << U("a😀b");
    QTest::newRow("escapes") << U(R"({"ntitle":"a\nb\t\"c\"\\"})") << U("a\nb\t\"c\"\\");
    // The conversion has to go by length. Treating the stored string as a C string would end it at
    // the NUL and return just "a".
    QTest::newRow("escaped NUL kept") << U(R"({"ntitle":"a\u0000b"})") << WithNul("a", "b");
    QTest::newRow("blanks kept") << U(R"({"ntitle":"  a  "})") << U("  a  ");
    QTest::newRow("integer") << U(R"({"ntitle":12})") << U("12");
    QTest::newRow("negative") << U(R"({"ntitle":-3})") << U("-3");
    QTest::newRow("unsigned") << U(R"({"ntitle":18446744073709551615})") << U("18446744073709551615");
    QTest::newRow("float") << U(R"({"ntitle":2.5})") << U("2.5");
    // A number is given in the parser's own output form, which keeps the ".0" of a floating-point
    // value, so 1.0 and 1 read as different texts.
    QTest::newRow("float 1.0") << U(R"({"ntitle":1.0})") << U("1.0");
    QTest::newRow("true") << U(R"({"ntitle":true})") << U("true");
    QTest::newRow("false") << U(R"({"ntitle":false})") << U("false");
    QTest::newRow("object") << U(R"({"ntitle":{"a":1}})") << U(R"({"a":1})");
    // A value that is not a string is returned as compact JSON. nlohmann::json keeps object keys
    // sorted, so "a" comes before "b" whatever the order in the payload.
    QTest::newRow("object spaced") << U(R"({"ntitle":{ "b" : [ 1 , 2 ] , "a" : "x" }})") << U(R"({"a":"x","b":[1,2]})");
    QTest::newRow("object Turkish") << U(R"({"ntitle":{"ş":"İğ"}})") << U(R"({"ş":"İğ"})");
    QTest::newRow("object escapes") << U(R"({"ntitle":{"a":"x\"y\n"}})") << U(R"({"a":"x\"y\n"})");
    QTest::newRow("array") << U(R"({"ntitle":[1,"x",null]})") << U(R"([1,"x",null])");
    QTest::newRow("empty array") << U(R"({"ntitle":[]})") << U("[]");
    // The exception among the non-string values: null reads as an absent key does, not as the word
    // "null".
    QTest::newRow("null") << U(R"({"ntitle":null})") << QString();
    QTest::newRow("absent") << U(R"({"nmsg":"x"})") << QString();
    QTest::newRow("other case key") << U(R"({"NTITLE":"x"})") << QString();
}

void TstNoticeProtocol::readString()
{
    QFETCH(QString, payload);
    QFETCH(QString, expected);
    const QString got = notify::readString(MustParse(payload), "ntitle");
    QCOMPARE(got, expected);
}

void TstNoticeProtocol::readBool_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("expected");

    QTest::newRow("true") << U(R"({"nsound":true})") << true;
    QTest::newRow("false") << U(R"({"nsound":false})") << false;
    // A string is true when it is not empty, whatever it says, so "false", "0" and a single blank
    // all turn the flag on.
    QTest::newRow("string false") << U(R"({"nsound":"false"})") << true;
    QTest::newRow("string 0") << U(R"({"nsound":"0"})") << true;
    QTest::newRow("string blank") << U(R"({"nsound":" "})") << true;
    QTest::newRow("empty string") << U(R"({"nsound":""})") << false;
    QTest::newRow("0") << U(R"({"nsound":0})") << false;
    QTest::newRow("1") << U(R"({"nsound":1})") << true;
    QTest::newRow("-1") << U(R"({"nsound":-1})") << true;
    // The whole number is tested, not its low 32 bits. Going through readInt would give 0 here,
    // and so false.
    QTest::newRow("2^32 (low bits zero)") << U(R"({"nsound":4294967296})") << true;
    QTest::newRow("unsigned max") << U(R"({"nsound":18446744073709551615})") << true;
    QTest::newRow("0.0") << U(R"({"nsound":0.0})") << false;
    QTest::newRow("-0.0") << U(R"({"nsound":-0.0})") << false;
    QTest::newRow("0.1") << U(R"({"nsound":0.1})") << true;
    QTest::newRow("object") << U(R"({"nsound":{"a":false}})") << true;
    // Objects and arrays are true even with nothing in them, unlike the empty string above.
    QTest::newRow("empty object") << U(R"({"nsound":{}})") << true;
    QTest::newRow("empty array") << U(R"({"nsound":[]})") << true;
    QTest::newRow("null") << U(R"({"nsound":null})") << false;
    QTest::newRow("absent") << U(R"({"ntitle":"a"})") << false;
}

void TstNoticeProtocol::readBool()
{
    QFETCH(QString, payload);
    QFETCH(bool, expected);
    QCOMPARE(notify::readBool(MustParse(payload), "nsound"), expected);
}

// ---------------------------------------------------------------- kinds, reshaping, trimming

void TstNoticeProtocol::kinds_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("time");

    const QString yeni = U("Yeni Mesaj");
    const QString transfer = U("Transfer İşlemi");

    // For kinds 2 and 3 the text is the part before the first colon, a line break and fixed words.
    // The message after the colon is left out of the notice.
    QTest::newRow("2 name:message") << U(R"({"ntype":2,"nmsg":"Ahmet: Merhaba"})") << U("Ahmet\r\nYeni Mesaj") << 15000;
    QTest::newRow("3 name:message") << U(R"({"ntype":3,"nmsg":"Ahmet: Merhaba"})") << U("Ahmet\r\nTransfer İşlemi")
                                    << 15000;
    QTest::newRow("2 no colon") << U(R"({"ntype":2,"nmsg":"Merhaba"})") << yeni << 15000;
    QTest::newRow("3 no colon") << U(R"({"ntype":3,"nmsg":"Merhaba"})") << transfer << 15000;
    // With nothing before the colon, or nothing but blanks, the fixed words stand alone, without
    // an empty first line.
    QTest::newRow("2 colon first") << U(R"({"ntype":2,"nmsg":":Merhaba"})") << yeni << 15000;
    QTest::newRow("3 colon first") << U(R"({"ntype":3,"nmsg":": Merhaba"})") << transfer << 15000;
    QTest::newRow("2 only blanks before colon") << U(R"({"ntype":2,"nmsg":"   \t: Merhaba"})") << yeni << 15000;
    QTest::newRow("3 only blanks before colon") << U(R"({"ntype":3,"nmsg":" \r\n: Merhaba"})") << transfer << 15000;
    QTest::newRow("2 name trimmed") << U(R"({"ntype":2,"nmsg":" \tAyşe Öz \r\n: x"})") << U("Ayşe Öz\r\nYeni Mesaj")
                                    << 15000;
    QTest::newRow("2 first colon only") << U(R"({"ntype":2,"nmsg":"a:b:c"})") << U("a\r\nYeni Mesaj") << 15000;
    QTest::newRow("2 colon last") << U(R"({"ntype":2,"nmsg":"Ali:"})") << U("Ali\r\nYeni Mesaj") << 15000;
    QTest::newRow("2 empty nmsg") << U(R"({"ntype":2,"nmsg":""})") << yeni << 15000;
    QTest::newRow("2 nmsg absent") << U(R"({"ntype":2,"ntitle":"t"})") << yeni << 15000;
    QTest::newRow("2 nmsg a number") << U(R"({"ntype":2,"nmsg":12})") << yeni << 15000;
    // The object is first turned into the text {"a":1}, and the first colon in that text then ends
    // the name, which leaves {"a" as the sender.
    QTest::newRow("2 nmsg an object") << U(R"({"ntype":2,"nmsg":{"a":1}})") << U("{\"a\"\r\nYeni Mesaj") << 15000;
    QTest::newRow("ntype string 2") << U(R"({"ntype":"2","nmsg":"Ali: x"})") << U("Ali\r\nYeni Mesaj") << 15000;
    QTest::newRow("ntype string 3") << U(R"({"ntype":"3","nmsg":"Ali: x"})") << U("Ali\r\nTransfer İşlemi") << 15000;
    QTest::newRow("ntype 2.5 is 2") << U(R"({"ntype":2.5,"nmsg":"Ali: x"})") << U("Ali\r\nYeni Mesaj") << 15000;
    // Rounding gives 4, which has no special treatment: the colon stays in the text and just the
    // outer blanks go. Cutting the fraction off would make it kind 3.
    QTest::newRow("ntype 3.5 is 4") << U(R"({"ntype":3.5,"nmsg":" Ali: x "})") << U("Ali: x") << 15000;
    QTest::newRow("ntype 2^32+2 is 2") << U(R"({"ntype":4294967298,"nmsg":"Ali: x"})") << U("Ali\r\nYeni Mesaj")
                                       << 15000;

    // Kind 1 keeps its whole text, colon included, and stays up for 300000 ms, five minutes,
    // against 15000 ms for the other kinds.
    QTest::newRow("1 five minutes, trimmed")
        << U(R"({"ntype":1,"nmsg":"\r\n\tMerhaba: dünya\t \r\n"})") << U("Merhaba: dünya") << 300000;
    QTest::newRow("ntype true is 1") << U(R"({"ntype":true,"nmsg":"x"})") << U("x") << 300000;
    // 1.5 rounds to 2, so this notice gets the text and the short time of kind 2, although cutting
    // the fraction off would give kind 1.
    QTest::newRow("ntype 1.5 is 2") << U(R"({"ntype":1.5,"nmsg":"x"})") << yeni << 15000;
    QTest::newRow("ntype 0.5 is 0") << U(R"({"ntype":0.5,"nmsg":"x"})") << U("x") << 15000;
    QTest::newRow("ntype 2^32+1 is 1") << U(R"({"ntype":4294967297,"nmsg":"x"})") << U("x") << 300000;

    QTest::newRow("absent") << U(R"({"nmsg":"  Ali: x  "})") << U("Ali: x") << 15000;
    QTest::newRow("0") << U(R"({"ntype":0,"nmsg":"\r\nAli: x\r\n"})") << U("Ali: x") << 15000;
    QTest::newRow("4") << U(R"({"ntype":4,"nmsg":"Ali: x"})") << U("Ali: x") << 15000;
    QTest::newRow("-1") << U(R"({"ntype":-1,"nmsg":"Ali: x"})") << U("Ali: x") << 15000;
    QTest::newRow("non-numeric string") << U(R"({"ntype":"iki","nmsg":" Ali: x"})") << U("Ali: x") << 15000;
    QTest::newRow("null") << U(R"({"ntype":null,"nmsg":"Ali: x"})") << U("Ali: x") << 15000;
    QTest::newRow("object") << U(R"({"ntype":{"v":2},"nmsg":"Ali: x"})") << U("Ali: x") << 15000;
    QTest::newRow("inner blanks untouched") << U(R"({"ntype":0,"nmsg":" a \t\r\n b "})") << U("a \t\r\n b") << 15000;
}

void TstNoticeProtocol::kinds()
{
    QFETCH(QString, payload);
    QFETCH(QString, text);
    QFETCH(int, time);
    const notify::NoticeContent n = notify::composeNotice(MustParse(payload));
    QCOMPARE(n.text, text);
    QCOMPARE(n.displayMs, time);
    // The identifier is built from the finished text, after reshaping and trimming. A row without
    // ntitle has an empty title, so its identifier begins with "(_".
    QCOMPARE(n.id, U("(") + notify::foldKey(n.title) + U("_") + notify::foldKey(text) + U(")"));
}

void TstNoticeProtocol::trim_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only blanks") << U(" \t\r\n ") << QString();
    QTest::newRow("CR LF both sides") << U("\r\nabc\r\n") << U("abc");
    QTest::newRow("tabs and blanks") << U("\t  abc \t") << U("abc");
    QTest::newRow("inner untouched") << U("  a \t\r\n b  ") << U("a \t\r\n b");
    // Characters up to and including the space are trimmed. U+007F is above that, so it stops the
    // trimming at the end and protects the blank before it.
    QTest::newRow("control characters") << U("\x01\x1f abc \x7f") << U("abc \x7f");
    QTest::newRow("NUL trimmed") << (QChar(char16_t(0)) + U("abc") + QChar(char16_t(0))) << U("abc");
    QTest::newRow("inner NUL kept") << WithNul(" a", "b ") << WithNul("a", "b");
    // U+00A0 counts as a space for QString::trimmed, which would remove it. The notice rule keeps
    // it, so the two functions are not interchangeable.
    QTest::newRow("no-break space kept") << U("\u00a0abc\u00a0") << U("\u00a0abc\u00a0");
    QTest::newRow("ideographic space kept") << U("\u3000abc") << U("\u3000abc");
    QTest::newRow("nothing to trim") << U("Şükrü") << U("Şükrü");
}

void TstNoticeProtocol::trim()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(notify::trimNotice(input), expected);
}

void TstNoticeProtocol::titleNeverTrimmed()
{
    const notify::NoticeContent n =
        notify::composeNotice(MustParse(U(R"({"ntype":1,"ntitle":"  Başlık \r\n","nmsg":" m "})")));
    QCOMPARE(n.title, U("  Başlık \r\n"));
    QCOMPARE(n.text, U("m"));
    // Since the title keeps its blanks and line break, so does the identifier; the text
    // contributes its trimmed form, a lone M.
    QCOMPARE(n.id, U("(  BASLIK \r\n_M)"));
}

// ---------------------------------------------------------------- folding

// A page's huge title or text is cut where the notice is composed; the identifier follows the cut strings.
void TstNoticeProtocol::longTextsAreCut_data()
{
    QTest::addColumn<int>("ntype");
    QTest::addColumn<QString>("ntitle");
    QTest::addColumn<QString>("nmsg");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const auto n = [](qsizetype count, char16_t c) { return QString(count, QChar(c)); };
    const QString bell = U("\U0001F514"); // one character, two code units
    QTest::newRow("title") << 0 << n(5000, u'b') << U("m") << n(1000, u'b') << U("m");
    QTest::newRow("title of exactly 1000 kept") << 0 << n(1000, u'b') << U("m") << n(1000, u'b') << U("m");
    QTest::newRow("title blanks kept") << 0 << n(1500, u' ') << U("m") << n(1000, u' ') << U("m");
    // A cut at 1000 would fall between the two code units of the bell and leave half a character.
    // The cut moves back by one instead, to 999.
    QTest::newRow("title pair not split") << 0 << n(999, u'b') + bell << U("m") << n(999, u'b') << U("m");
    QTest::newRow("text") << 0 << U("t") << n(300000, u'a') << U("t") << n(1000, u'a');
    // The order matters: trimming first leaves 1500 letters and then 1000, while cutting first
    // would keep 500 blanks and just 500 letters.
    QTest::newRow("text trimmed, then cut") << 0 << U("t") << n(500, u' ') + n(1500, u'a') << U("t") << n(1000, u'a');
    // The first 1000 characters end in a blank, which the trimming before the cut could not see as
    // an outer one. It is removed after the cut, leaving 999.
    QTest::newRow("blank at the cut trimmed") << 1 << U("t") << n(999, u'a') + U(" \r\nzz") << U("t") << n(999, u'a');
    QTest::newRow("text pair not split") << 0 << U("t") << n(999, u'a') + bell + U("a") << U("t") << n(999, u'a');
    // The name gives way so that the fixed words stay whole. The line break and "Yeni Mesaj" take
    // 2 + 10 characters, leaving 1000 - 12 = 988 for the name.
    QTest::newRow("2 long name keeps its words")
        << 2 << U("t") << n(5000, u'n') + U(": x") << U("t") << n(988, u'n') + U("\r\nYeni Mesaj");
    // Here the line break and the fixed words take 2 + 15 characters, so 983 remain for the name.
    QTest::newRow("3 long name keeps its words")
        << 3 << U("t") << n(5000, u'n') + U(": x") << U("t") << n(983, u'n') + U("\r\nTransfer İşlemi");
    // The name is cut to 988 characters, the last of them a blank. That blank is trimmed as well,
    // so 987 letters stand directly before the line break.
    QTest::newRow("2 name blank at the cut")
        << 2 << U("t") << n(987, u'n') + U(" y: x") << U("t") << n(987, u'n') + U("\r\nYeni Mesaj");
    // The length of the message does not matter for kind 2, because just the short name before the
    // colon reaches the text.
    QTest::newRow("2 long message") << 2 << U("t") << U("Ali: ") + n(100000, u'x') << U("t") << U("Ali\r\nYeni Mesaj");
}

void TstNoticeProtocol::longTextsAreCut()
{
    QFETCH(int, ntype);
    QFETCH(QString, ntitle);
    QFETCH(QString, nmsg);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Building the payload with the library leaves the quoting and escaping to it, so the rows can
    // hold plain text.
    const json payload = {{"ntype", ntype}, {"ntitle", ntitle.toStdString()}, {"nmsg", nmsg.toStdString()}};
    const notify::NoticeContent c = notify::composeNotice(MustParse(QString::fromStdString(payload.dump())));
    QCOMPARE(c.title, title);
    QCOMPARE(c.text, text);
    // Computed from the expected, already cut strings, so an identifier made from the full texts
    // would fail here.
    QCOMPARE(c.id, notify::noticeIdentifier(title, text));
}

void TstNoticeProtocol::fold_data()
{
    QTest::addColumn<QChar>("input");
    QTest::addColumn<QChar>("expected");
    const auto row = [](const char *name, char16_t in, char16_t out) {
        QTest::newRow(name) << QChar(in) << QChar(out);
    };
    row("a", u'a', u'A');
    row("z", u'z', u'Z');
    row("i", u'i', u'I');
    row("A stays", u'A', u'A');
    row("Z stays", u'Z', u'Z');
    row("C cedilla", 0x00C7, u'C');
    row("c cedilla", 0x00E7, u'C');
    row("O umlaut", 0x00D6, u'O');
    row("o umlaut", 0x00F6, u'O');
    row("U umlaut", 0x00DC, u'U');
    row("u umlaut", 0x00FC, u'U');
    row("G breve", 0x011E, u'G');
    row("g breve", 0x011F, u'G');
    row("I dot", 0x0130, u'I');
    row("dotless i", 0x0131, u'I');
    row("S cedilla", 0x015E, u'S');
    row("s cedilla", 0x015F, u'S');
    // The apostrophe becomes U+0000 and is not removed, which keeps the length of the text. The
    // typographic apostrophe U+2019 further down is left as it is.
    row("apostrophe", u'\'', 0x0000);
    row("e acute unchanged", 0x00E9, 0x00E9);
    row("E acute unchanged", 0x00C9, 0x00C9);
    row("a circumflex unchanged", 0x00E2, 0x00E2);
    row("sharp s unchanged", 0x00DF, 0x00DF);
    row("Cyrillic de unchanged", 0x0434, 0x0434);
    row("digit unchanged", u'5', u'5');
    row("backtick unchanged", u'`', u'`');
    row("brace unchanged", u'{', u'{');
    row("quote unchanged", u'"', u'"');
    row("right single quote unchanged", 0x2019, 0x2019);
    row("NUL unchanged", 0x0000, 0x0000);
    // Each half of a pair is folded by itself, so surrogates have to pass unchanged or characters
    // such as emoji would be broken.
    row("high surrogate unchanged", 0xD83D, 0xD83D);
}

void TstNoticeProtocol::fold()
{
    QFETCH(QChar, input);
    QFETCH(QChar, expected);
    QCOMPARE(notify::foldChar(input), expected);
}

void TstNoticeProtocol::foldTableComplete()
{
    // Every code unit outside the table passes unchanged.
    int changed = 0;
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0, and
    // the loop would not end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar in(char16_t(u + 0));
        const QChar out = notify::foldChar(in);
        if (out != in) ++changed;
        const bool inTable = (u >= u'a' && u <= u'z') || u == 0x00C7 || u == 0x00E7 || u == 0x00D6 || u == 0x00F6 ||
                             u == 0x00DC || u == 0x00FC || u == 0x011E || u == 0x011F || u == 0x0130 || u == 0x0131 ||
                             u == 0x015E || u == 0x015F || u == u'\'';
        if (!inTable) QCOMPARE(out, in);
    }
    // 26 small letters, 12 Turkish letters and the apostrophe. None of them maps to itself, so
    // each is counted; a table entry that went missing would pass the check in the loop and be
    // caught here.
    QCOMPARE(changed, 26 + 13);
}

void TstNoticeProtocol::fupEngKeepsLength_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("Turkish") << U("Şükrü Öğüt İı çÇğĞ") << U("SUKRU OGUT II CCGG");
    QTest::newRow("apostrophe to NUL") << U("Ali'nin") << WithNul("ALI", "NIN");
    QTest::newRow("mixed") << U("café 12 ßД") << U("CAFé 12 ßД");
    QTest::newRow("surrogate pair") << U("a😀") << U("A😀");
}

void TstNoticeProtocol::fupEngKeepsLength()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString got = notify::foldKey(input);
    QCOMPARE(got, expected);
    // Folding replaces one code unit by one other, so the length stays equal, also for the
    // apostrophe and for surrogate pairs.
    QCOMPARE(got.size(), input.size());
}

// ---------------------------------------------------------------- identifiers

void TstNoticeProtocol::identifiers_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("letter case") << U(R"({"ntitle":"Destek","nmsg":"Yeni talep"})")
                                 << U(R"({"ntitle":"DESTEK","nmsg":"yeni TALEP"})") << true;
    QTest::newRow("ş against S") << U(R"({"ntitle":"Şikayet","nmsg":"x"})") << U(R"({"ntitle":"sikayet","nmsg":"X"})")
                                 << true;
    QTest::newRow("ı against i") << U(R"({"ntitle":"ılık","nmsg":"a"})") << U(R"({"ntitle":"ilik","nmsg":"a"})")
                                 << true;
    QTest::newRow("İ against I") << U(R"({"ntitle":"İstek","nmsg":"a"})") << U(R"({"ntitle":"Istek","nmsg":"a"})")
                                 << true;
    QTest::newRow("Ç ğ ü ö") << U(R"({"ntitle":"Çağrı","nmsg":"Gönderildi, üç"})")
                             << U(R"({"ntitle":"cagri","nmsg":"GONDERILDI, UC"})") << true;
    // The kind is no part of the identifier: these two are shown for different times, yet match
    // once the text is trimmed and folded.
    QTest::newRow("after trimming") << U(R"({"ntype":1,"ntitle":"t","nmsg":" m \r\n"})")
                                    << U(R"({"ntitle":"T","nmsg":"M"})") << true;
    // The messages differ, but both texts become the sender and the fixed words, so a second
    // message from the same sender gets the same identifier. The blank before the second colon is
    // trimmed off the name.
    QTest::newRow("kind 2 same sender") << U(R"({"ntype":2,"ntitle":"t","nmsg":"Ali: one"})")
                                        << U(R"({"ntype":"2","ntitle":"t","nmsg":"ali : two"})") << true;
    // Same sender and same message; the fixed words of the two kinds are what keeps the
    // identifiers apart.
    QTest::newRow("kind 2 against kind 3") << U(R"({"ntype":2,"ntitle":"t","nmsg":"Ali: x"})")
                                           << U(R"({"ntype":3,"ntitle":"t","nmsg":"Ali: x"})") << false;
    QTest::newRow("apostrophe in title") << U(R"({"ntitle":"Ali'nin talebi","nmsg":"x"})")
                                         << U(R"({"ntitle":"Alinin talebi","nmsg":"x"})") << false;
    QTest::newRow("apostrophe in text") << U(R"({"ntitle":"t","nmsg":"Ali'"})") << U(R"({"ntitle":"t","nmsg":"Ali"})")
                                        << false;
    // Both sides end as a, NUL, b: the apostrophe is folded to NUL and a real NUL passes
    // unchanged. Different titles can therefore share an identifier.
    QTest::newRow("apostrophe against NUL")
        << U(R"({"ntitle":"a'b","nmsg":"x"})") << U(R"({"ntitle":"a\u0000b","nmsg":"x"})") << true;
    QTest::newRow("é not folded") << U(R"({"ntitle":"é","nmsg":"x"})") << U(R"({"ntitle":"E","nmsg":"x"})") << false;
    QTest::newRow("title blanks count") << U(R"({"ntitle":"t ","nmsg":"x"})") << U(R"({"ntitle":"t","nmsg":"x"})")
                                        << false;
    QTest::newRow("different text") << U(R"({"ntitle":"t","nmsg":"a"})") << U(R"({"ntitle":"t","nmsg":"b"})") << false;
    // An unfinished payload that the row completes. The 1000 letters fill the limit, so the b or c
    // added after them is cut off before the identifier is made.
    const QString longText = U(R"({"ntitle":"t","nmsg":")") + QString(1000, u'a');
    QTest::newRow("differ beyond the cut") << longText + U(R"(b"})") << longText + U(R"(c"})") << true;
}

void TstNoticeProtocol::identifiers()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const QString a = notify::composeNotice(MustParse(first)).id;
    const QString b = notify::composeNotice(MustParse(second)).id;
    // Compares the equality with the flag, so rows that expect different identifiers are checked
    // as strictly as those that expect equal ones.
    QCOMPARE(a == b, same);
}

void TstNoticeProtocol::identifierValue()
{
    QCOMPARE(notify::noticeIdentifier(U("Şükrü"), U("merhaba")), U("(SUKRU_MERHABA)"));
    QCOMPARE(notify::noticeIdentifier(QString(), QString()), U("(_)"));
    const QString withNul = notify::composeNotice(MustParse(U(R"({"ntitle":"Ali'nin","nmsg":"x"})"))).id;
    QCOMPARE(withNul, WithNul("(ALI", "NIN_X)"));
    // "(ALI" has 4 characters, the NUL is 1 and "NIN_X)" has 6. The count shows that the NUL is a
    // real character inside the identifier.
    QCOMPARE(withNul.size(), 11);
    const notify::NoticeContent k3 =
        notify::composeNotice(MustParse(U(R"({"ntype":3,"ntitle":"Ödeme","nmsg":"Ayşe: 50 TL"})")));
    QCOMPARE(k3.text, U("Ayşe\r\nTransfer İşlemi"));
    // The line break between name and fixed words is carried into the identifier, so code that
    // stores or compares identifiers must cope with CR LF inside them.
    QCOMPARE(k3.id, U("(ODEME_AYSE\r\nTRANSFER ISLEMI)"));
}

// ---------------------------------------------------------------- sound

void TstNoticeProtocol::sound_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("sound");
    QTest::newRow("true") << U(R"({"ntitle":"t","nmsg":"m","nsound":true})") << true;
    // The notice takes its sound from the rule for readBool, so the text "false" plays a sound.
    QTest::newRow("string false") << U(R"({"ntitle":"t","nmsg":"m","nsound":"false"})") << true;
    QTest::newRow("1") << U(R"({"ntitle":"t","nmsg":"m","nsound":1})") << true;
    QTest::newRow("false") << U(R"({"ntitle":"t","nmsg":"m","nsound":false})") << false;
    QTest::newRow("0") << U(R"({"ntitle":"t","nmsg":"m","nsound":0})") << false;
    QTest::newRow("null") << U(R"({"ntitle":"t","nmsg":"m","nsound":null})") << false;
    QTest::newRow("absent") << U(R"({"ntitle":"t","nmsg":"m"})") << false;
}

void TstNoticeProtocol::sound()
{
    QFETCH(QString, payload);
    QFETCH(bool, sound);
    QCOMPARE(notify::composeNotice(MustParse(payload)).sound, sound);
}

// ---------------------------------------------------------------- whole messages

void TstNoticeProtocol::emptyPayload()
{
    // Both words occur, but inside a value, so the filter and the parser accept the message and
    // neither key exists. The result is an empty notice with the default time, not a failure.
    const QString message = U(R"({"x":"ntitle nmsg"})");
    QVERIFY(notify::hasNoticeKeys(message));
    const std::optional<json> v = notify::parseNoticePayload(message);
    QVERIFY(v.has_value());
    const notify::NoticeContent n = notify::composeNotice(*v);
    QCOMPARE(n.title, QString());
    QCOMPARE(n.text, QString());
    QCOMPARE(n.id, U("(_)"));
    QCOMPARE(n.displayMs, 15000);
    QCOMPARE(n.sound, false);
}

void TstNoticeProtocol::wholeMessage()
{
    // Several rules at once: blanks before the object, an extra nested value that is ignored, a
    // tail that is not JSON, and an nsound that is the string "false".
    const QString message =
        U("  {\"ntype\":2,\"ntitle\":\"Canlı Destek\",\"nmsg\":\"Zeynep Çelik: Merhaba\",\"nsound\":\"false\","
          "\"extra\":[1,2,{\"deep\":null}]}  console tail {not json");
    QVERIFY(notify::hasNoticeKeys(message));
    const std::optional<json> v = notify::parseNoticePayload(message);
    QVERIFY(v.has_value());
    const notify::NoticeContent n = notify::composeNotice(*v);
    QCOMPARE(n.title, U("Canlı Destek"));
    // Kind 2 keeps the name and drops "Merhaba"; the title has no such treatment and is passed on
    // as it came.
    QCOMPARE(n.text, U("Zeynep Çelik\r\nYeni Mesaj"));
    QCOMPARE(n.id, U("(CANLI DESTEK_ZEYNEP CELIK\r\nYENI MESAJ)"));
    QCOMPARE(n.displayMs, 15000);
    QCOMPARE(n.sound, true);
}

// No application object is created. The functions tested here work on values alone and need no
// event loop.
QTEST_APPLESS_MAIN(TstNoticeProtocol)
#include "tst_notice_protocol.moc"
