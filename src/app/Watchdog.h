#pragma once

#include "app/ProgramRestart.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QTimer;

namespace app {

// The program's own watchdog: the event loop beats every second, and a thread of its own looks whether
// it still does. After Timeout without a beat (HangJudge) the thread ends the hung process in the only
// order left to it, since it cannot run GUI code: it starts the program again as ProgramRestart does
// (same executable, arguments, folder and environment, plus the restart state that makes the new
// process say why), kills the engine's processes so that no renderer outlives the program, and ends the
// process at once, which gives the single-instance lock to the new one. When the restart policy says no,
// it logs a warning and keeps watching.
class Watchdog : public QObject {
    Q_OBJECT
public:
    // hidden: whether the window is in the tray, asked at each beat for the restart state.
    explicit Watchdog(std::function<bool()> hidden, QObject *parent = nullptr);
    ~Watchdog() override;

    static constexpr int TimeoutMs = 30000;
    // The silence that is a hang: TimeoutMs, unless VELMORA_TEST_WATCHDOG_MS gives a shorter one for tests.
    static int timeoutMs();

    // Prepares the command that starts the program again and begins to watch.
    void start();
    // Stops watching: the event loop has ended and the program ends in order.
    void stop();

    // Tests only, when VELMORA_TEST_HANG_SIGNAL is set: SIGUSR2 makes the main thread sleep for good, as a
    // fault of ours, of Qt or of the engine that never returns to the event loop would.
    static void installTestHang(QObject *parent);

private:
    void beat();
    void watch();
    // Starts the program again and ends this process; false when the new one could not start (a warning
    // then when tell).
    bool restartHungProgram(ProgramRestart::State state, int silentSecs, bool tell);

    std::function<bool()> m_hidden;
    QTimer *m_heart;
    std::atomic<quint64> m_beats{0};
    std::atomic<bool> m_windowHidden{false};
    int m_timeoutMs;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;

    // Prepared on the main thread, while it still answers.
    std::string m_program;
    std::string m_directory;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_environment;
};

} // namespace app
