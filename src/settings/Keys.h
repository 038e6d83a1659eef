#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace settings {

// One entry of settings.dat: its name, the value the program takes when the entry is missing or empty,
// and for a whole number the range it accepts (a value outside it counts as missing).
struct Key {
    QStringView name;
    QStringView defaultValue = {};
    int minimum = 0;
    int maximum = -1; // below minimum: no range

    constexpr bool hasRange() const { return maximum >= minimum; }
    QString nameString() const { return name.toString(); }
    QString defaultString() const { return defaultValue.toString(); }
    // The value as a whole number within the range; none when it is not one.
    std::optional<int> number(const QString &value) const;
};

// Every entry the program reads or writes.
namespace keys {
// The letter of the global hot key Ctrl+Alt+letter; empty: no hot key.
inline constexpr Key HotKeyLetter{.name = u"PROGRAM_KISAYOL", .defaultValue = u"X"};
// The web application's home address (a host name or an address); empty: the bundled demo.
inline constexpr Key HomeAddress{.name = u"PROGRAM_ANASAYFA"};
// Origins besides the home address's site whose frames may raise notices, separated by commas
// (e.g. "https://widget.firma.com.tr, http://127.0.0.1:9000"); empty: none.
inline constexpr Key NoticeSources{.name = u"BILDIRIM_KAYNAKLARI"};
// The proxy settings the engine takes when it starts (browser::ProxyStartup).
inline constexpr Key ProxyStartMode{.name = u"ProxyStartMode"};
inline constexpr Key ProxyStartServer{.name = u"ProxyStartServer"};
inline constexpr Key ProxyStartPacUrl{.name = u"ProxyStartPacUrl"};
inline constexpr Key ProxyStartBypassList{.name = u"ProxyStartBypassList"};
inline constexpr Key ProxyMaxConnections{
    .name = u"ProxyMaxConnections", .defaultValue = u"32", .minimum = 7, .maximum = 99};
// The monitor the pop-ups show on: "birincil" (the primary one), "pencere" (the one holding the
// program's window) or "fare" (the one under the mouse pointer).
inline constexpr Key PopupScreen{.name = u"BILDIRIM_EKRAN", .defaultValue = u"birincil"};

// Seconds without keyboard or mouse input after which the operator counts as away and pop-ups wait; 0: never.
inline constexpr Key AwaySeconds{.name = u"BILDIRIM_BOSTA_SN", .defaultValue = u"180", .minimum = 0, .maximum = 86400};
// Seconds between the rings of a customer notice nobody has opened; 0: it rings once.
inline constexpr Key RepeatSeconds{.name = u"BILDIRIM_TEKRAR_SN", .defaultValue = u"60", .minimum = 0, .maximum = 3600};
// 1: customer notices ring in quiet mode too; 0: quiet mode mutes every sound.
inline constexpr Key QuietLetsCustomersRing{
    .name = u"BILDIRIM_SESSIZ_MUSTERI", .defaultValue = u"1", .minimum = 0, .maximum = 1};

inline constexpr std::array All{HotKeyLetter,     HomeAddress,      NoticeSources,          ProxyStartMode,
                                ProxyStartServer, ProxyStartPacUrl, ProxyStartBypassList,   ProxyMaxConnections,
                                AwaySeconds,      RepeatSeconds,    QuietLetsCustomersRing, PopupScreen};
} // namespace keys

// The entry's value in the program's settings file, or its default (see SettingsFile::readValue).
QString readValue(const Key &key, QString *error = nullptr);
// The entry's whole-number value within its range, or its default.
int readNumber(const Key &key, QString *error = nullptr);
bool writeValue(const Key &key, const QString &value, QString *error = nullptr);

} // namespace settings
