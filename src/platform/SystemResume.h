#pragma once

#include <QObject>

namespace platform {

// Tells when the machine wakes up from suspend or hibernation, as systemd-logind announces it on the
// system bus. Without a system bus or logind, it never does.
class SystemResume : public QObject {
    Q_OBJECT
public:
    explicit SystemResume(QObject *parent = nullptr);

    // Whether the announcements are listened to.
    bool listening() const { return m_listening; }

Q_SIGNALS:
    void resumed();

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    bool m_listening = false;
};

} // namespace platform
