// A clock for the load retry that the test drives: its time moves when the test says so, and the
// waiting try fires when the test fires it.
#pragma once

#include "navigation/LoadRetry.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

struct ManualRetryClockState {
    QDateTime now = QDateTime(QDate(2024, 3, 4), QTime(14, 32, 0));
    std::chrono::milliseconds delay{-1}; // of the waiting start; -1: none waits
    std::function<void()> fire;
    int starts = 0;
};

class ManualRetryClock : public navigation::LoadRetry::Clock {
public:
    explicit ManualRetryClock(std::shared_ptr<ManualRetryClockState> state) : m_state(std::move(state)) {}
    QDateTime now() const override { return m_state->now; }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_state->delay = delay;
        m_state->fire = std::move(fire);
        ++m_state->starts;
    }
    void stop() override
    {
        m_state->delay = std::chrono::milliseconds(-1);
        m_state->fire = {};
    }

private:
    std::shared_ptr<ManualRetryClockState> m_state;
};

// Moves the time on by the waiting start's delay and fires it; false when none waits.
inline bool fireWaitingTry(ManualRetryClockState &state)
{
    if (!state.fire) return false;
    state.now = state.now.addMSecs(state.delay.count());
    std::exchange(state.fire, {})();
    return true;
}
