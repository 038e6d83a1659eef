/*
 * Carries a small state record from one process to its successor through an environment variable,
 * written as semicolon-separated text. Arguments are recorded from main's argv and reused when the
 * successor is launched; at its start the successor takes the text out of its environment and
 * decodes it. That decoded state is then the input for working out the next one, which is how a
 * run of quick restarts is counted and ended.
 */
#include "app/ProgramRestart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdlib>

namespace app {

QStringList &ProgramRestart::arguments()
{
    static QStringList args;
    return args;
}

std::optional<ProgramRestart::State> &ProgramRestart::current()
{
    static std::optional<State> state;
    return state;
}

void ProgramRestart::recordArguments(int argc, char **argv)
{
    QStringList &args = arguments();
    args.clear();
    // Starts at 1 because command() takes the program's path from QCoreApplication instead of
    // argv[0].
    for (int i = 1; i < argc; ++i)
        args.append(QFile::decodeName(argv[i]));
}

QString ProgramRestart::encode(const State &state)
{
    const QString text = QStringLiteral("%1;%2;%3")
                             .arg(state.hidden ? QStringLiteral("hidden") : QStringLiteral("shown"))
                             .arg(state.count)
                             .arg(state.at);
    // The engine's restarts keep the form that earlier versions wrote and read.
    return state.reason == Reason::Unresponsive ? text + QStringLiteral(";unresponsive") : text;
}

std::optional<ProgramRestart::State> ProgramRestart::decode(const QString &text)
{
    const QStringList parts = text.split(u';');
    // Three parts, as in "hidden;2;1700000000", leave the reason at EngineFailed; a fourth must be
    // exactly "unresponsive".
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    State state;
    if (parts.size() == 4) {
        if (parts[3] != QLatin1String("unresponsive")) return std::nullopt;
        state.reason = Reason::Unresponsive;
    }
    if (parts[0] == QLatin1String("hidden"))
        state.hidden = true;
    else if (parts[0] != QLatin1String("shown"))
        return std::nullopt;
    bool countOk = false, atOk = false;
    state.count = parts[1].toInt(&countOk);
    state.at = parts[2].toLongLong(&atOk);
    if (!countOk || !atOk || state.count < 1 || state.at < 0) return std::nullopt;
    return state;
}

std::optional<ProgramRestart::State> ProgramRestart::takeState()
{
    const QString text = qEnvironmentVariable(Variable);
    ::unsetenv(Variable);
    // Malformed text gives nothing, just like an ordinary start.
    return text.isEmpty() ? std::nullopt : decode(text);
}

std::optional<ProgramRestart::State> ProgramRestart::next(const std::optional<State> &previous, bool hidden,
                                                          qint64 nowSecs)
{
    State state;
    state.hidden = hidden;
    state.at = nowSecs;
    // With a previous count of 2, a restart 3599 seconds later gets 3, but one 3600 seconds later
    // begins again at 1.
    if (previous && nowSecs - previous->at < 3600) state.count = previous->count + 1;
    // A count of 5 still passes; the sixth in a row yields nothing.
    if (state.count > MaxRestarts) return std::nullopt;
    return state;
}

ProgramRestart::Command ProgramRestart::command()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(Variable));
    return {QCoreApplication::applicationFilePath(), arguments(), QDir::currentPath(), env.toStringList()};
}

bool ProgramRestart::launch(const State &state)
{
    const Command how = command();
    QProcess process;
    process.setProgram(how.program);
    process.setArguments(how.arguments);
    process.setWorkingDirectory(how.workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(Variable), encode(state));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    // The detached process outlives both the local QProcess and this program.
    return process.startDetached();
}

} // namespace app
