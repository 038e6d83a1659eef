/*
 * Settles the session bus address in the environment, and later asks that bus whether
 * accessibility is on. prepareEnvironment() hands the variables to addressFor() and writes back
 * the result if it differs. This has to come before the first use of
 * QDBusConnection::sessionBus(), which reads the address when it connects and then shares that one
 * connection, accessibilityEnabled() included.
 */
#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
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
        // Plain char may be signed; the cast keeps a byte such as 0xC3 at 195, so it is written as
        // %c3.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
                           c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            // Pads to two digits: a space becomes %20, a newline %0a.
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
        // The path goes to stat() in the file system's encoding and is escaped only for the
        // address.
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
    // Equal means an address was already set, which addressFor() returns as it is.
    if (address == qgetenv("DBUS_SESSION_BUS_ADDRESS")) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    if (address == unreachableAddress())
        qCInfo(lcPlatform) << "No session bus: the program goes on without it and starts none";
}

bool SessionBus::accessibilityEnabled()
{
    // Only the variable's presence counts; a value of 0 turns it on too.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    // The bus launcher answers at once where it runs; where it does not, the bus says so at once too.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    // Get wraps the property in a variant, hence the two steps to the bool. An error, a timeout
    // after 1000 ms or an empty reply counts as off.
    const bool enabled = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                         qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    qCInfo(lcPlatform) << "Accessibility is" << (enabled ? "on" : "off");
    return enabled;
}

} // namespace platform
