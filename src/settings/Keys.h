#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace settings {

// Every setting the program reads or writes, one per entry of the table below (keys::All, in this order).
enum class Setting {
    HotKeyLetter,
    HomeAddress,
    NoticeSources,
    ProxyStartMode,
    ProxyStartServer,
    ProxyStartPacUrl,
    ProxyStartBypassList,
    ProxyMaxConnections,
    AwaySeconds,
    RepeatSeconds,
    QuietLetsCustomersRing,
    PopupScreen,
    DeveloperTools,
};

// One entry of settings.dat: its name, the value the program takes when the entry is missing or empty,
// and for a whole number the range it accepts (a value outside it counts as missing).
struct Key {
    Setting setting;
    QStringView name;
    QStringView defaultValue = {};
    int minimum = 0;
    int maximum = -1; // below minimum: no range
    // A value that may hold a secret (a password inside an address): never shown where others may read it.
    bool secret = false;

    constexpr bool hasRange() const { return maximum >= minimum; }
    QString nameString() const { return name.toString(); }
    QString defaultString() const { return defaultValue.toString(); }
    // The value as a whole number within the range; none when it is not one.
    std::optional<int> number(const QString &value) const;
    // The value the program takes for value as the file holds it: the default for an empty value and, on a key
    // with a range, for anything that is not a whole number within it.
    QString effective(const QString &value) const;
};

namespace keys {
// The letter of the global hot key Ctrl+Alt+letter; empty: no hot key.
inline constexpr Key HotKeyLetter{.setting = Setting::HotKeyLetter, .name = u"PROGRAM_KISAYOL", .defaultValue = u"X"};
// The web application's home address (a host name or an address); empty: the bundled demo.
inline constexpr Key HomeAddress{.setting = Setting::HomeAddress, .name = u"PROGRAM_ANASAYFA"};
// Origins besides the home address's site whose frames may raise notices, separated by commas
// (e.g. "https://widget.firma.com.tr, http://127.0.0.1:9000"); empty: none.
inline constexpr Key NoticeSources{.setting = Setting::NoticeSources, .name = u"BILDIRIM_KAYNAKLARI"};
// The proxy settings the engine takes when it starts (browser::ProxyStartup).
inline constexpr Key ProxyStartMode{.setting = Setting::ProxyStartMode, .name = u"ProxyStartMode"};
// The server and the script's address may hold a user name and password ("socks5://user:secret@host:1080").
inline constexpr Key ProxyStartServer{
    .setting = Setting::ProxyStartServer, .name = u"ProxyStartServer", .secret = true};
inline constexpr Key ProxyStartPacUrl{
    .setting = Setting::ProxyStartPacUrl, .name = u"ProxyStartPacUrl", .secret = true};
inline constexpr Key ProxyStartBypassList{.setting = Setting::ProxyStartBypassList, .name = u"ProxyStartBypassList"};
inline constexpr Key ProxyMaxConnections{.setting = Setting::ProxyMaxConnections,
                                         .name = u"ProxyMaxConnections",
                                         .defaultValue = u"32",
                                         .minimum = 7,
                                         .maximum = 99};
// Seconds without keyboard or mouse input after which the operator counts as away and pop-ups wait; 0: never.
inline constexpr Key AwaySeconds{.setting = Setting::AwaySeconds,
                                 .name = u"BILDIRIM_BOSTA_SN",
                                 .defaultValue = u"180",
                                 .minimum = 0,
                                 .maximum = 86400};
// Seconds between the rings of a customer notice nobody has opened; 0: it rings once.
inline constexpr Key RepeatSeconds{.setting = Setting::RepeatSeconds,
                                   .name = u"BILDIRIM_TEKRAR_SN",
                                   .defaultValue = u"60",
                                   .minimum = 0,
                                   .maximum = 3600};
// 1: customer notices ring in quiet mode too; 0: quiet mode mutes every sound.
inline constexpr Key QuietLetsCustomersRing{.setting = Setting::QuietLetsCustomersRing,
                                            .name = u"BILDIRIM_SESSIZ_MUSTERI",
                                            .defaultValue = u"1",
                                            .minimum = 0,
                                            .maximum = 1};
// The monitor the pop-ups show on: "birincil" (the primary one), "pencere" (the one holding the
// program's window) or "fare" (the one under the mouse pointer).
inline constexpr Key PopupScreen{
    .setting = Setting::PopupScreen, .name = u"BILDIRIM_EKRAN", .defaultValue = u"birincil"};

// 1: the developer tools are there (the page menu's developer items, the tool menu, F12); 0: they are not, and
// nothing runs for them.
inline constexpr Key DeveloperTools{.setting = Setting::DeveloperTools,
                                    .name = u"PROGRAM_GELISTIRICI_ARACLARI",
                                    .defaultValue = u"1",
                                    .minimum = 0,
                                    .maximum = 1};

inline constexpr std::array All{HotKeyLetter,     HomeAddress,      NoticeSources,          ProxyStartMode,
                                ProxyStartServer, ProxyStartPacUrl, ProxyStartBypassList,   ProxyMaxConnections,
                                AwaySeconds,      RepeatSeconds,    QuietLetsCustomersRing, PopupScreen,
                                DeveloperTools};

constexpr bool inSettingOrder()
{
    for (std::size_t i = 0; i < All.size(); ++i)
        if (static_cast<std::size_t>(All[i].setting) != i) return false;
    return true;
}
static_assert(inSettingOrder(), "keys::All holds every Setting once, in the order of the enum");
} // namespace keys

// The table's entry of setting.
constexpr const Key &key(Setting setting)
{
    return keys::All[static_cast<std::size_t>(setting)];
}
// The entry of that name (in any letter case, as the file matches names); none for a name the program does not know.
const Key *keyNamed(QStringView name);

// The entry's value in the program's settings (Store::program()).
QString readValue(const Key &key, QString *error = nullptr);
// The entry's whole-number value within its range, or its default.
int readNumber(const Key &key);

} // namespace settings
