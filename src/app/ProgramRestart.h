#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// The program starting itself again, when its browser engine can no longer bring its pages back: the
// new process gets the same arguments and learns through its environment whether the window was in the
// tray, so it comes back as the operator left it. The old process ends in order first and hands the
// single-instance lock over by ending.
class ProgramRestart {
public:
    // What a restarted process is told.
    // Why the program started again: the new process tells the operator.
    enum class Reason { EngineFailed, Unresponsive };
    struct State {
        bool hidden = false; // the window was in the tray
        int count = 1;       // restarts in a row, each within an hour of the last
        qint64 at = 0;       // when the last restart happened (seconds since the epoch)
        Reason reason = Reason::EngineFailed;
    };
    // What starts the program again: the executable, the arguments it was started with, its working
    // folder, and the environment without the restart state (NAME=value).
    struct Command {
        QString program;
        QStringList arguments;
        QString workingDirectory;
        QStringList environment;
    };
    static constexpr auto Variable = "VELMORA_RESTART";
    // Restarts allowed within an hour of each other; beyond them the program stays as it is.
    static constexpr int MaxRestarts = 5;

    // The arguments the program was started with (before Qt takes its own out of them).
    static void recordArguments(int argc, char **argv);
    // Reads what the previous process left and removes it from the environment, so that nothing the
    // program starts inherits it. Nothing when this start is not a restart.
    static std::optional<State> takeState();

    static QString encode(const State &state);
    static std::optional<State> decode(const QString &text);
    // The state for the next restart, or nothing when too many came too fast. nowSecs: the current time.
    static std::optional<State> next(const std::optional<State> &previous, bool hidden, qint64 nowSecs);

    // Starts the program again, detached, with state in its environment. False when it could not start.
    static bool launch(const State &state);
    static Command command();

    // This process's own restart state (set from takeState at start).
    static std::optional<State> &current();

private:
    static QStringList &arguments();
};

} // namespace app
