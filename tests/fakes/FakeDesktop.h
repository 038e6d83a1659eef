#pragma once

#include "platform/Desktop.h"
#include "platform/GlobalHotKey.h"
#include "platform/ScreenLock.h"
#include "platform/SessionEnd.h"
#include "platform/SoundPlayer.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace fakes {

// The desktop as the tests set it: what is played is recorded, the work area, the caption of the
// window in front and whether the program's window is in front are the test's answers. What only a
// real desktop can show (the window manager's hints, batched moves, the hot key, session end) goes to
// the session's real desktop, so that tests can still see it on the X server.
class FakeDesktop final : public platform::Desktop {
public:
    FakeDesktop() : m_real(platform::createDesktop()) {}

    // Every sound played through any player made here, as its address, oldest first.
    QStringList played;
    // The work area, of every screen; the real one while unset.
    std::optional<QRect> workAreaAnswer;
    // The caption of the window in front of the user.
    QString activeCaption;
    // Whether the program's window is in front; the window's own state while unset.
    std::optional<bool> inFrontAnswer;

    // Milliseconds since the last input: the test's clock of idle time.
    qint64 idle = 0;
    // The screen locks made here; the test locks the screen with setScreenSaverActive().
    QList<QPointer<platform::ScreenLock>> screenLocks;
    // The windows asked to draw attention now.
    QList<const QWidget *> demandingAttention;

    void setWorkArea(QSize size) { workAreaAnswer = QRect(QPoint(0, 0), size); }
    void setLocked(bool locked)
    {
        for (const QPointer<platform::ScreenLock> &lock : std::as_const(screenLocks))
            if (lock) lock->setScreenSaverActive(locked);
    }
    void setWorkArea(const QRect &area) { workAreaAnswer = area; }

    std::unique_ptr<platform::SoundPlayer> createSoundPlayer() override
    {
        return std::make_unique<RecordingPlayer>(&played);
    }
    QString activeWindowCaption() const override { return activeCaption; }
    bool windowInFront(const QWidget *window) const override
    {
        return inFrontAnswer ? *inFrontAnswer : m_real->windowInFront(window);
    }
    platform::GlobalHotKey *createHotKey(QObject *parent) override { return m_real->createHotKey(parent); }
    platform::SessionEnd *createSessionEnd(QObject *parent) override { return m_real->createSessionEnd(parent); }
    void setSkipTaskbar(QWidget *window) override { m_real->setSkipTaskbar(window); }
    bool placeWindows(const std::vector<platform::WindowPlace> &places) override
    {
        return m_real->placeWindows(places);
    }
    QRect workArea() const override { return workAreaAnswer ? *workAreaAnswer : m_real->workArea(); }
    qint64 idleMs() const override { return idle; }
    platform::ScreenLock *createScreenLock(QObject *parent) override
    {
        auto *lock = new platform::ScreenLock(platform::ScreenLock::Source::None, parent);
        screenLocks.append(lock);
        return lock;
    }
    void setDemandsAttention(QWidget *window, bool on) override
    {
        demandingAttention.removeAll(window);
        if (on) demandingAttention.append(window);
        m_real->setDemandsAttention(window, on);
    }
    QRect workArea(const QScreen *screen) const override
    {
        return workAreaAnswer ? *workAreaAnswer : m_real->workArea(screen);
    }
    void watchScreens(QObject *context, const std::function<void()> &changed) override
    {
        m_real->watchScreens(context, changed);
    }
    void prepareNotificationWindow(QWidget *window) override { m_real->prepareNotificationWindow(window); }

private:
    class RecordingPlayer final : public platform::SoundPlayer {
    public:
        explicit RecordingPlayer(QStringList *played) : m_played(played) {}
        void playAsync(const QUrl &source) override { m_played->append(source.toString()); }

    private:
        QStringList *m_played;
    };

    std::unique_ptr<platform::Desktop> m_real;
};

} // namespace fakes
