#pragma once

#include <QChar>
#include <QObject>

namespace platform {

// The desktop-wide hot key Ctrl+Alt+letter that brings the main window back from the tray. Where the
// desktop offers none, registerKey() fails.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Releases the current combination, then takes Ctrl+Alt+letter. A letter is an ASCII letter or
    // digit (a lower-case letter means the same key as its capital) or any other letter the keyboard
    // has. Fails, leaving no key registered, when the keyboard lacks the letter or another program
    // holds the combination.
    virtual bool registerKey(QChar letter) = 0;
    virtual void unregisterKey() = 0;

    virtual bool isRegistered() const = 0;
    // The registered letter (ASCII letters as capitals); null when none is registered.
    virtual QChar letter() const = 0;

Q_SIGNALS:
    // Each key press of the combination, auto-repeat included: showing the window is idempotent.
    void activated();
    // The desktop offers no way to bind the key at all (not that another program holds it), told once
    // in the user's words.
    void unavailable(const QString &why);
};

} // namespace platform
