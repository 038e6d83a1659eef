/*
 * Turns the changes QNetworkInformation reports into one signal for a network that has come back.
 * The constructor finds a backend and takes a starting value; each later change is measured
 * against the value stored before it.
 */
#include "platform/NetworkReachability.h"

#include <QNetworkInformation>

#include <utility>

namespace platform {

NetworkReachability::NetworkReachability(QObject *parent) : QObject(parent)
{
    using Info = QNetworkInformation;
    // The platform's own backend first (NetworkManager on Linux), else any that reports reachability.
    if (!Info::loadDefaultBackend() || !Info::instance() || !Info::instance()->supports(Info::Feature::Reachability))
        Info::loadBackendByFeatures(Info::Feature::Reachability);
    Info *info = Info::instance();
    if (!info || !info->supports(Info::Feature::Reachability)) return;
    m_available = true;
    m_reachability = int(info->reachability());
    connect(info, &Info::reachabilityChanged, this,
            [this](Info::Reachability reachability) { onReachabilityChanged(int(reachability)); });
}

bool NetworkReachability::isComingBack(int before, int after)
{
    // The enum rises from Unknown (0) over Disconnected, Local and Site to Online (4): 1 to 4
    // counts, 4 to 2 does not.
    return after > before && after >= int(QNetworkInformation::Reachability::Local);
}

void NetworkReachability::onReachabilityChanged(int reachability)
{
    const int before = std::exchange(m_reachability, reachability);
    if (isComingBack(before, reachability)) Q_EMIT networkBack();
}

} // namespace platform
