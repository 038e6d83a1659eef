#include "platform/SessionBus.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstdlib>
#include <sys/stat.h>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform", QtWarningMsg)

// D-Bus addresses escape every byte outside [-0-9A-Za-z_/.\*] as %hh.
QByteArray escapeAddressValue(const QByteArray &value)
{
    QByteArray escaped;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
                           c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += QByteArray::number(u, 16).rightJustified(2, '0');
        }
    }
    return escaped;
}

} // namespace

QByteArray SessionBus::unreachableAddress()
{
    return QByteArrayLiteral("unix:path=/dev/null/velmora-no-session-bus");
}

QByteArray SessionBus::addressFor(const QByteArray &address, const QString &runtimeDirectory)
{
    if (!address.isEmpty()) return address;
    if (!runtimeDirectory.isEmpty()) {
        const QByteArray socket = QFile::encodeName(runtimeDirectory) + "/bus";
        struct stat info = {};
        if (::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            return "unix:path=" + escapeAddressValue(socket);
    }
    return unreachableAddress();
}

void SessionBus::prepareEnvironment()
{
    const QByteArray address = addressFor(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (address == qgetenv("DBUS_SESSION_BUS_ADDRESS")) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    if (address == unreachableAddress())
        qCInfo(lcPlatform) << "No session bus: the program goes on without it and starts none";
}

} // namespace platform
