#pragma once

#include "platform/TrayHostWatch.h"

#include <QAbstractNativeEventFilter>

namespace platform::x11 {

// Follows the owner of the X screen's _NET_SYSTEM_TRAY_S<n> selection: a manager announces itself with a
// MANAGER client message on the root window (which the toolkit listens to) and goes with its window.
class XEmbedTrayWatch final : public TrayHostWatch, public QAbstractNativeEventFilter {
public:
    XEmbedTrayWatch(const QDBusConnection &bus, QObject *parent = nullptr);
    ~XEmbedTrayWatch() override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;

private:
    void check();

    quint32 m_selection = 0;
    quint32 m_manager = 0;
    quint32 m_managerAtom = 0;
    bool m_pending = false;
};

} // namespace platform::x11
