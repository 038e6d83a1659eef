#pragma once

#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

namespace platform::x11 {

// The hot key as a passive key grab on the X root window, so it works only where Qt runs on xcb;
// elsewhere registerKey() fails. Num Lock and Caps Lock do not matter.
class KeyGrab final : public GlobalHotKey, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit KeyGrab(QObject *parent = nullptr);
    ~KeyGrab() override;

    bool registerKey(QChar letter) override;
    void unregisterKey() override;
    bool isRegistered() const override { return m_keycode != 0; }
    QChar letter() const override { return m_letter; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::uint8_t m_keycode = 0;
    QChar m_letter;
};

} // namespace platform::x11
