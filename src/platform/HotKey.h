#pragma once

#include <QAbstractNativeEventFilter>
#include <QChar>
#include <QObject>

namespace platform {

// A global hot key Ctrl+Alt+<letter> on X11: grabbed on the root window whatever the state of Num
// Lock and Caps Lock; activated() on every press.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject *parent = nullptr);
    ~GlobalHotKey() override;

    // Releases the current combination, then grabs Ctrl+Alt+letter. A lower-case letter means the
    // same key as the capital one. False when the key is unknown or another client holds it.
    bool registerKey(QChar letter);
    void unregisterKey();
    bool isRegistered() const { return m_keycode != 0; }
    QChar letter() const { return m_letter; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void activated();

private:
    quint8 m_keycode = 0;
    QChar m_letter;
};

} // namespace platform
