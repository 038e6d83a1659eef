#include "notify/NoticeProtocol.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLatin1String>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace notify {

using json = nlohmann::json;

namespace {

// Builds the DOM of the first JSON value like nlohmann's own DOM parser (last of duplicate keys wins), and refuses a
// value nested deeper than MaxNoticeDepth: the parse then fails. Used with strict = false, so the parser stops after
// the first complete value, exactly like `stream >> json` does.
class DepthLimitedBuilder final : public nlohmann::json_sax<json> {
public:
    explicit DepthLimitedBuilder(json &root) : m_root(root) {}

    bool null() override { return put(json(nullptr)) != nullptr; }
    bool boolean(bool val) override { return put(json(val)) != nullptr; }
    bool number_integer(number_integer_t val) override { return put(json(val)) != nullptr; }
    bool number_unsigned(number_unsigned_t val) override { return put(json(val)) != nullptr; }
    bool number_float(number_float_t val, const string_t & /*text*/) override { return put(json(val)) != nullptr; }
    bool string(string_t &val) override { return put(json(std::move(val))) != nullptr; }
    bool binary(binary_t &val) override { return put(json::binary(std::move(val))) != nullptr; }

    bool start_object(std::size_t /*elements*/) override { return open(json::object()); }
    bool key(string_t &val) override
    {
        m_slot = &(*m_stack.back())[std::move(val)];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t /*elements*/) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t /*position*/, const std::string & /*last_token*/,
                     const nlohmann::detail::exception & /*ex*/) override
    {
        return false;
    }

private:
    // Places a finished value (or a new, still empty container) where it belongs; returns where it now lives.
    json *put(json &&val)
    {
        if (m_stack.empty()) {
            m_root = std::move(val);
            return &m_root;
        }
        json *top = m_stack.back();
        if (top->is_array()) {
            top->push_back(std::move(val));
            return &top->back();
        }
        *m_slot = std::move(val);
        return m_slot;
    }
    bool open(json &&container)
    {
        if (m_stack.size() >= MaxNoticeDepth) return false;
        m_stack.push_back(put(std::move(container)));
        return true;
    }
    bool close()
    {
        if (m_stack.empty()) return false;
        m_stack.pop_back();
        return true;
    }

    json &m_root;
    std::vector<json *> m_stack; // the open containers, outermost first
    json *m_slot = nullptr;      // the member of the innermost open object whose key was read last
};

// Low 32 bits of a two's-complement value, taken as signed.
qint32 Low32(std::uint64_t v)
{
    return static_cast<qint32>(static_cast<quint32>(v));
}

// A number with a fraction part: rounded to the nearest integer, halves to the even neighbour (computed exactly, not
// through the FPU rounding mode). Choice for large values: the rounded value is taken modulo 2^32 (fmod is exact) and
// its low 32 bits read as signed, the same rule as for JSON integers wider than 32 bits (4294967298.0 -> 2,
// 2147483648.0 -> -2147483648); no clamping, no undefined conversion. A value that is not finite (nlohmann's reader
// already refuses 1e400, so only a caller-built value) gives 0.
qint32 FloatToInt(double v)
{
    if (!std::isfinite(v)) return 0;
    const double low = std::floor(v);
    const double diff = v - low;
    double rounded = low;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(low, 2.0) != 0.0)) rounded = low + 1.0;
    const double wrapped = std::fmod(rounded, 4294967296.0); // in (-2^32, 2^32), integral
    return Low32(static_cast<std::uint64_t>(static_cast<std::int64_t>(wrapped)));
}

// A string that is an integer number: an optional sign ('+' or '-') and one or more ASCII digits, the whole string and
// nothing else (so " 2", "2 ", "2.0", "1e3", "0x10", "" and "-" are not integer numbers and give 0; leading zeros are
// fine). Choice for numbers that do not fit 32 bits: the low 32 bits of the exact value, read as signed, like a JSON
// integer ("4294967298" -> 2, "-2147483649" -> 2147483647); the digits are accumulated modulo 2^32, so any length is
// safe.
qint32 StringToInt(const std::string &s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) return 0;
    quint32 acc = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return 0;
        acc = acc * 10u + static_cast<quint32>(c - '0');
    }
    if (negative) acc = 0u - acc;
    return static_cast<qint32>(acc);
}

QString FromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The member of an object payload; nullptr when the payload is no object, or the key is absent or null.
const json *Member(const json &payload, const char *key)
{
    if (!payload.is_object() || key == nullptr) return nullptr;
    const auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return nullptr;
    return &*it;
}

} // namespace

bool hasNoticeKeys(const QString &message)
{
    return message.contains(QLatin1String("ntitle"), Qt::CaseSensitive) &&
           message.contains(QLatin1String("nmsg"), Qt::CaseSensitive);
}

QStringList noticeKeyTexts()
{
    return {QStringLiteral("ntitle"), QStringLiteral("nmsg")};
}

std::optional<json> parseNoticePayload(const QString &message)
{
    try {
        const QByteArray utf8 = message.toUtf8();
        json root;
        DepthLimitedBuilder builder(root);
        const char *begin = utf8.constData();
        const char *end = begin + utf8.size();
        if (!json::sax_parse(begin, end, &builder, json::input_format_t::json, /*strict=*/false)) return std::nullopt;
        return std::optional<json>(std::move(root));
    } catch (...) {
        return std::nullopt;
    }
}

qint32 toInt(const json &value)
{
    switch (value.type()) {
    case json::value_t::number_integer:
        return Low32(static_cast<std::uint64_t>(value.get<json::number_integer_t>()));
    case json::value_t::number_unsigned:
        return Low32(value.get<json::number_unsigned_t>());
    case json::value_t::number_float:
        return FloatToInt(value.get<json::number_float_t>());
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case json::value_t::string:
        return StringToInt(value.get_ref<const json::string_t &>());
    default: // null, object, array, binary, discarded
        return 0;
    }
}

QString toString(const json &value)
{
    try {
        if (value.is_null() || value.is_discarded()) return QString();
        if (value.is_string()) return FromUtf8(value.get_ref<const json::string_t &>());
        // Compact JSON text, UTF-8 kept as it is (ensure_ascii off); invalid UTF-8 cannot come from the reader, but
        // would be replaced rather than throw.
        return FromUtf8(value.dump(-1, ' ', false, json::error_handler_t::replace));
    } catch (...) {
        return QString();
    }
}

bool toBool(const json &value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<json::number_integer_t>() != 0;
    case json::value_t::number_unsigned:
        return value.get<json::number_unsigned_t>() != 0;
    case json::value_t::number_float:
        return value.get<json::number_float_t>() != 0.0; // 0.0 and -0.0 are false
    case json::value_t::string:
        return !value.get_ref<const json::string_t &>().empty(); // "false" is true
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
        return true;
    default: // null, discarded
        return false;
    }
}

qint32 readInt(const json &payload, const char *key)
{
    const json *v = Member(payload, key);
    return v ? toInt(*v) : 0;
}

QString readString(const json &payload, const char *key)
{
    const json *v = Member(payload, key);
    return v ? toString(*v) : QString();
}

bool readBool(const json &payload, const char *key)
{
    const json *v = Member(payload, key);
    return v ? toBool(*v) : false;
}

QString trimNotice(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

QChar foldChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(char16_t(u - (u'a' - u'A')));
    switch (u) {
    case 0x00C7: // Ç
    case 0x00E7: // ç
        return QChar(u'C');
    case 0x00D6: // Ö
    case 0x00F6: // ö
        return QChar(u'O');
    case 0x00DC: // Ü
    case 0x00FC: // ü
        return QChar(u'U');
    case 0x011E: // Ğ
    case 0x011F: // ğ
        return QChar(u'G');
    case 0x0130: // İ
    case 0x0131: // ı
        return QChar(u'I');
    case 0x015E: // Ş
    case 0x015F: // ş
        return QChar(u'S');
    case 0x0027: // apostrophe
        return QChar(char16_t(0));
    default:
        return c;
    }
}

QString foldKey(const QString &s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = foldChar(s.at(i));
    return out;
}

QString noticeIdentifier(const QString &title, const QString &text)
{
    return QLatin1Char('(') + foldKey(title) + QLatin1Char('_') + foldKey(text) + QLatin1Char(')');
}

QString cutNotice(const QString &s, qsizetype length)
{
    if (length <= 0) return QString();
    if (s.size() <= length) return s;
    if (s.at(length - 1).isHighSurrogate() && s.at(length).isLowSurrogate()) --length;
    return s.left(length);
}

NoticeContent composeNotice(const json &payload)
{
    NoticeContent n;
    const qint32 kind = readInt(payload, "ntype");
    n.title = cutNotice(readString(payload, "ntitle"));
    QString text = readString(payload, "nmsg");

    n.displayMs = kind == 1 ? 300000 : 15000;
    if (kind == 2 || kind == 3) {
        const QString label = kind == 2 ? QCoreApplication::translate("NoticeProtocol", "Yeni Mesaj")
                                        : QCoreApplication::translate("NoticeProtocol", "Transfer İşlemi");
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        QString head = colon > 0 ? trimNotice(text.left(colon)) : QString();
        // The name gives way, so that the kind's words always show.
        if (head.size() > MaxNoticeLength - 2 - label.size())
            head = trimNotice(cutNotice(head, MaxNoticeLength - 2 - label.size()));
        if (!head.isEmpty()) head += QStringLiteral("\r\n");
        text = head + label;
    }
    n.text = trimNotice(text);
    if (n.text.size() > MaxNoticeLength) n.text = trimNotice(cutNotice(n.text));
    n.id = noticeIdentifier(n.title, n.text);
    n.sound = readBool(payload, "nsound");
    return n;
}

} // namespace notify
