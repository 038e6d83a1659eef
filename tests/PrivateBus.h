#pragma once

// A session bus of the test's own (dbus-daemon), and a fake service on it answering through a handler.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <functional>

namespace testing {

// Nothing is activated on it: the services installed on the machine (such as the desktop's portal) stay
// off it unless a test starts them.
class PrivateBus {
public:
    PrivateBus()
    {
        if (!m_config.open()) return;
        m_config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                       "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_config.flush();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + m_config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted()) return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    bool isValid() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection of its own to the bus.
    QDBusConnection connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryFile m_config;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Answers every call to its path with what the handler returns (an empty message: no reply).
class FakeObject final : public QDBusVirtualObject {
public:
    using Handler = std::function<QDBusMessage(const QDBusMessage &)>;
    explicit FakeObject(Handler handler) : m_handler(std::move(handler)) {}
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QDBusMessage reply = m_handler(message);
        if (reply.type() != QDBusMessage::InvalidMessage) connection.send(reply);
        return true;
    }

private:
    Handler m_handler;
};

} // namespace testing
