#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace platform {

// Tells the program that the session or the system is ending, or that it was asked to stop:
// SIGTERM, SIGINT and SIGHUP, the X session manager's end-of-session request, and systemd-logind's
// announcement of a shutdown. The program answers by ending itself in order; it never cancels the
// end of the session.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

    // Asks logind for a "delay" inhibitor lock with this reason, so that a shutdown waits (up to
    // logind's limit) while the program ends. Held once logind answers; never when it is not
    // reachable or refuses.
    void holdShutdownDelay(const QString &who, const QString &why);
    void releaseShutdownDelay();
    bool holdsShutdownDelay() const { return m_inhibitor.isValid(); }

Q_SIGNALS:
    void endRequested();

private Q_SLOTS:
    void prepareForShutdown(bool starting);

private:
    void onSignalByte();

    QDBusUnixFileDescriptor m_inhibitor;
    QObject *m_pendingInhibit = nullptr;
};

} // namespace platform
