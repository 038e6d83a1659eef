#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace notify {

// The pop-ups' one clock: a tick every PopupGeometry::TickMs while something moves. With manual ticks no
// timer runs and the owner calls the tick itself, to step the animation deterministically.
class PopupAnimator : public QObject {
    Q_OBJECT
public:
    explicit PopupAnimator(std::function<void()> tick, QObject *parent = nullptr);

    // Ticks from now on (unless the ticks are manual); stop() until the next start().
    void start();
    void stop() { m_timer.stop(); }
    bool running() const { return m_timer.isActive(); }
    void setManual(bool manual);
    bool manual() const { return m_manual; }

private:
    QTimer m_timer;
    bool m_manual = false;
};

} // namespace notify
