#include "platform/SystemResume.h"

#include <QDBusConnection>

namespace platform {

SystemResume::SystemResume(QObject *parent) : QObject(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected()) return;
    // QDBusConnection offers only the string-based connect for bus signals.
    m_listening = system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                 this, SLOT(prepareForSleep(bool)));
}

void SystemResume::prepareForSleep(bool starting)
{
    // logind says false once the machine is up again.
    if (!starting) Q_EMIT resumed();
}

} // namespace platform
