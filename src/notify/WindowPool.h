#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace notify {

class NotificationWindow;

// A hidden pop-up window built in advance, taken by the next notice so that its arrival does not wait for a
// window to be built; a new one is built a moment after it was taken.
class WindowPool : public QObject {
    Q_OBJECT
public:
    // The spare is built this long after the last one was taken, when the pop-up just shown has been mapped
    // and painted; the first one once the program's start-up is over.
    static constexpr int SpareDelayMs = 50;
    static constexpr int FirstSpareDelayMs = 2000;

    // create builds a window, connected to its manager.
    explicit WindowPool(std::function<NotificationWindow *()> create, QObject *parent = nullptr);
    // The spare goes without reporting to its manager.
    ~WindowPool() override;

    // The spare, or else a new window; a new spare follows on the timer.
    NotificationWindow *take();
    // Null while there is none.
    NotificationWindow *spare() const;
    // Builds the spare now if there is none (otherwise it comes on its timer).
    void prepare();
    // The first spare, once the start-up is over.
    void prepareLater() { m_timer.start(FirstSpareDelayMs); }
    bool timerRunning() const { return m_timer.isActive(); }

private:
    std::function<NotificationWindow *()> m_create;
    QPointer<NotificationWindow> m_spare;
    QTimer m_timer;
};

} // namespace notify
