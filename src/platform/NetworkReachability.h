#pragma once

#include <QObject>

namespace platform {

// Tells when the network comes back, as the system's network information (NetworkManager, or GLib's
// network monitor) reports it. Where the system offers no such information, it never does.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    explicit NetworkReachability(QObject *parent = nullptr);

    // Whether the system reports the network's reachability at all.
    bool available() const { return m_available; }
    // Whether a change between the reachabilities (QNetworkInformation::Reachability) means the
    // network came back: a better one, at least the local network.
    static bool isComingBack(int before, int after);

Q_SIGNALS:
    void networkBack();

private:
    void onReachabilityChanged(int reachability);

    bool m_available = false;
    int m_reachability = 0;
};

} // namespace platform
