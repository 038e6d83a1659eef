// libFuzzer target of the notice protocol. Every input is a console message twice: decoded as UTF-8 (broken bytes
// replaced) and taken as raw UTF-16 code units (lone surrogates included, as a page can log them). Each goes through
// the key filter, the lenient parse, the typed reads and the composition of a notice. Besides what the sanitizers
// find, the target aborts when a result breaks what the protocol promises.
#include "notify/NoticeProtocol.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using json = nlohmann::json;

namespace {

[[noreturn]] void fail(const char *what, const QString &message)
{
    std::fprintf(stderr, "notice protocol: %s\nmessage (UTF-16, hex): %s\n", what,
                 QByteArray(reinterpret_cast<const char *>(message.utf16()), message.size() * 2).toHex().constData());
    std::abort();
}

#define EXPECT(condition)                                                                                              \
    do {                                                                                                               \
        if (!(condition)) fail(#condition, message);                                                                   \
    } while (false)

// Levels of arrays and objects, counted without recursion; a scalar has none.
std::size_t depthOf(const json &root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const json *, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) continue;
        deepest = std::max(deepest, depth + 1);
        for (const json &child : *value)
            pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

qint32 low32(long long v)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<unsigned long long>(v)));
}

// The integer read, checked against the C library where its answer is plain.
void checkInt(const json &value, const QString &message)
{
    const qint32 got = notify::toInt(value);
    if (value.is_number_integer()) {
        const long long v = value.is_number_unsigned() ? static_cast<long long>(value.get<json::number_unsigned_t>())
                                                       : value.get<json::number_integer_t>();
        EXPECT(got == low32(v));
    } else if (value.is_number_float()) {
        // The default rounding mode rounds halves to the even neighbour.
        const double rounded = std::nearbyint(value.get<double>());
        if (std::fabs(rounded) < 2147483648.0) EXPECT(got == static_cast<qint32>(rounded));
    } else if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        const std::size_t start = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
        const std::size_t digits = s.size() - start;
        const bool integer = digits > 0 && s.find_first_not_of("0123456789", start) == std::string::npos;
        if (!integer) {
            EXPECT(got == 0);
        } else if (digits <= 18) {
            EXPECT(got == low32(std::strtoll(s.c_str(), nullptr, 10)));
        }
    } else if (value.is_boolean()) {
        EXPECT(got == (value.get<bool>() ? 1 : 0));
    } else {
        EXPECT(got == 0);
    }
}

// The string read of a value that is no string is its JSON text, which reads back as the same value.
void checkString(const json &value, const QString &message)
{
    const QString text = notify::toString(value);
    if (value.is_null()) {
        EXPECT(text.isEmpty());
    } else if (!value.is_string()) {
        const std::optional<json> again = notify::parseNoticePayload(text);
        EXPECT(again.has_value() && *again == value);
    }
}

void checkMessage(const QString &message)
{
    (void)notify::hasNoticeKeys(message);
    const std::optional<json> payload = notify::parseNoticePayload(message);
    if (!payload) return;
    EXPECT(depthOf(*payload) <= notify::MaxNoticeDepth);

    // Only the first complete value counts; what follows it is ignored.
    const std::optional<json> padded = notify::parseNoticePayload(message + QStringLiteral(" ]"));
    EXPECT(padded.has_value() && *padded == *payload);

    checkString(*payload, message);
    if (payload->is_object()) {
        for (const auto &[key, value] : payload->items()) {
            checkInt(value, message);
            checkString(value, message);
            (void)notify::toBool(value);
        }
    }

    const notify::NoticeContent notice = notify::composeNotice(*payload);
    const qint32 kind = notify::readInt(*payload, "ntype");
    EXPECT(notice.displayMs == (kind == 1 ? 300000 : 15000));
    EXPECT(notice.title == notify::readString(*payload, "ntitle"));
    EXPECT(notice.text == notify::trimNotice(notice.text));
    if (kind == 2) EXPECT(notice.text.endsWith(QStringLiteral("Yeni Mesaj")));
    if (kind == 3) EXPECT(notice.text.endsWith(QStringLiteral("Transfer \u0130\u015Flemi")));
    if (kind != 2 && kind != 3) EXPECT(notice.text == notify::trimNotice(notify::readString(*payload, "nmsg")));
    EXPECT(notice.sound == notify::readBool(*payload, "nsound"));
    // The identifier keeps every length and is already folded: folding it again changes nothing.
    EXPECT(notice.id.size() == notice.title.size() + notice.text.size() + 3);
    EXPECT(notice.id.startsWith(u'(') && notice.id.endsWith(u')'));
    EXPECT(std::all_of(notice.id.cbegin(), notice.id.cend(), [](QChar c) { return notify::foldChar(c) == c; }));
    EXPECT(notice.id == notify::noticeIdentifier(notice.title, notice.text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    checkMessage(QString::fromUtf8(bytes, static_cast<qsizetype>(size)));

    QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    if (!units.isEmpty()) std::memcpy(units.data(), bytes, static_cast<std::size_t>(units.size()) * 2);
    checkMessage(units);
    return 0;
}
