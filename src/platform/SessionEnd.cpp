#include "platform/SessionEnd.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SessionEnd::SessionEnd(QObject *parent) : QObject(parent)
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
    }
    if (signalPipe[0] >= 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &SessionEnd::onSignalByte);
    }

    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            // The session may end: nothing to restart, and never a cancel.
            manager.setRestartHint(QSessionManager::RestartNever);
            Q_EMIT endRequested();
        });
    }

    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        // QDBusConnection offers only the string-based connect for bus signals.
        system.connect(Login1, Login1Path, Login1Manager, QStringLiteral("PrepareForShutdown"), this,
                       SLOT(prepareForShutdown(bool)));
    }
}

SessionEnd::~SessionEnd()
{
    releaseShutdownDelay();
}

void SessionEnd::onSignalByte()
{
    char buffer[16];
    while (::recv(signalPipe[0], buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    Q_EMIT endRequested();
}

void SessionEnd::prepareForShutdown(bool starting)
{
    if (starting) Q_EMIT endRequested();
}

void SessionEnd::holdShutdownDelay(const QString &who, const QString &why)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(Login1, Login1Path, Login1Manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown") << who << why << QStringLiteral("delay");
    // Asked without waiting: start-up goes on, and the lock is held once the answer comes.
    auto *watcher = new QDBusPendingCallWatcher(system.asyncCall(call, 2000), this);
    m_pendingInhibit = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (m_pendingInhibit != w) return; // released meanwhile
        m_pendingInhibit = nullptr;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isValid() && reply.value().isValid()) m_inhibitor = reply.value();
    });
}

void SessionEnd::releaseShutdownDelay()
{
    m_pendingInhibit = nullptr;
    // Dropping the last copy of the descriptor closes it, which releases the lock.
    m_inhibitor = QDBusUnixFileDescriptor();
}

} // namespace platform
