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
    // What the entry does, for administrators (the comments of the machine's settings file).
    QStringView help = {};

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
inline constexpr Key HotKeyLetter{.setting = Setting::HotKeyLetter,
                                  .name = u"PROGRAM_KISAYOL",
                                  .defaultValue = u"X",
                                  .help = u"The letter of the global hot key Ctrl+Alt+letter that brings the program "
                                          u"forward."};
inline constexpr Key HomeAddress{.setting = Setting::HomeAddress,
                                 .name = u"PROGRAM_ANASAYFA",
                                 .help = u"The help-desk's home address (a host name or an address); empty: the "
                                         u"bundled demo."};
inline constexpr Key NoticeSources{.setting = Setting::NoticeSources,
                                   .name = u"BILDIRIM_KAYNAKLARI",
                                   .help = u"Origins besides the home address's site whose frames may raise notices, "
                                           u"separated by commas (e.g. https://widget.firma.com.tr, "
                                           u"http://127.0.0.1:9000); empty: none."};
inline constexpr Key ProxyStartMode{.setting = Setting::ProxyStartMode,
                                    .name = u"ProxyStartMode",
                                    .help = u"The proxy the engine takes when it starts: auto_detect, pac_script or "
                                            u"fixed_servers; empty: the system's settings."};
inline constexpr Key ProxyStartServer{.setting = Setting::ProxyStartServer,
                                      .name = u"ProxyStartServer",
                                      .secret = true,
                                      .help = u"fixed_servers: the server, socks4://host:port, socks5://host:port or "
                                              u"host:port (it may hold a user name and password, so --settings "
                                              u"masks it)."};
inline constexpr Key ProxyStartPacUrl{.setting = Setting::ProxyStartPacUrl,
                                      .name = u"ProxyStartPacUrl",
                                      .secret = true,
                                      .help = u"pac_script: the script's address (masked by --settings)."};
inline constexpr Key ProxyStartBypassList{.setting = Setting::ProxyStartBypassList,
                                          .name = u"ProxyStartBypassList",
                                          .help = u"fixed_servers: the hosts reached without the proxy, separated by "
                                                  u"semicolons."};
inline constexpr Key ProxyMaxConnections{.setting = Setting::ProxyMaxConnections,
                                         .name = u"ProxyMaxConnections",
                                         .defaultValue = u"32",
                                         .minimum = 7,
                                         .maximum = 99,
                                         .help = u"The connections per proxy that the preferences dialog shows."};
inline constexpr Key AwaySeconds{.setting = Setting::AwaySeconds,
                                 .name = u"BILDIRIM_BOSTA_SN",
                                 .defaultValue = u"180",
                                 .minimum = 0,
                                 .maximum = 86400,
                                 .help = u"Seconds without keyboard or mouse input after which the operator counts "
                                         u"as away and pop-ups wait; 0: never."};
inline constexpr Key RepeatSeconds{.setting = Setting::RepeatSeconds,
                                   .name = u"BILDIRIM_TEKRAR_SN",
                                   .defaultValue = u"60",
                                   .minimum = 0,
                                   .maximum = 3600,
                                   .help = u"Seconds between the rings of a customer notice nobody has opened; 0: it "
                                           u"rings once."};
inline constexpr Key QuietLetsCustomersRing{.setting = Setting::QuietLetsCustomersRing,
                                            .name = u"BILDIRIM_SESSIZ_MUSTERI",
                                            .defaultValue = u"1",
                                            .minimum = 0,
                                            .maximum = 1,
                                            .help = u"1: customer notices ring in quiet mode too; 0: quiet mode "
                                                    u"mutes every sound."};
inline constexpr Key PopupScreen{.setting = Setting::PopupScreen,
                                 .name = u"BILDIRIM_EKRAN",
                                 .defaultValue = u"birincil",
                                 .help = u"The monitor the pop-ups show on: birincil (the primary one), pencere (the "
                                         u"one holding the program's window) or fare (the one under the mouse "
                                         u"pointer)."};
inline constexpr Key DeveloperTools{.setting = Setting::DeveloperTools,
                                    .name = u"PROGRAM_GELISTIRICI_ARACLARI",
                                    .defaultValue = u"1",
                                    .minimum = 0,
                                    .maximum = 1,
                                    .help = u"1: the developer tools are there (the page menu's developer items, the "
                                            u"tool menu, F12); 0: they are not, and nothing runs for them."};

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
// The machine's settings file as the package installs it: every entry commented out, with what it does, its
// default and its range, so that an administrator sets one by removing its "#".
QString commentedSettingsFile();
// The entry of that name (in any letter case, as the file matches names); none for a name the program does not know.
const Key *keyNamed(QStringView name);

// The entry's value in the program's settings (Store::program()).
QString readValue(const Key &key, QString *error = nullptr);
// The entry's whole-number value within its range, or its default.
int readNumber(const Key &key);

} // namespace settings
