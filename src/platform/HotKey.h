#pragma once

#include <QAbstractNativeEventFilter>
#include <QChar>
#include <QObject>

#include <cstdint>

namespace platform {

// The desktop-wide hot key Ctrl+Alt+letter that brings the main window back from the tray. It is
// a passive key grab on the X root window, so it works only where Qt runs on xcb; elsewhere
// registerKey() fails. Num Lock and Caps Lock do not matter.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject *parent = nullptr);
    ~GlobalHotKey() override;

    // Releases the current combination, then grabs Ctrl+Alt+letter. A letter is an ASCII letter
    // or digit (a lower-case letter means the same key as its capital) or any other letter the
    // keyboard has. Fails, leaving no key registered, when the keyboard lacks the letter or
    // another program holds the combination.
    bool registerKey(QChar letter);
    void unregisterKey();

    bool isRegistered() const { return m_keycode != 0; }
    // The registered letter (ASCII letters as capitals); null when none is registered.
    QChar letter() const { return m_letter; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // Each key press of the combination, auto-repeat included: showing the window is idempotent.
    void activated();

private:
    std::uint8_t m_keycode = 0;
    QChar m_letter;
};

} // namespace platform
