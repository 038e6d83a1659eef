#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The program's own command-line options, read before anything else starts (no display, no engine).
//
// Its own: -h, --help and --version. Passed on unchanged: Qt's options (-platform, -display, -style,
// -session, ..., with one dash or two, with their values) and every other option written with two dashes,
// which are the web engine's switches (--disable-gpu, --no-sandbox, ...); whatever follows --webEngineArgs is
// the engine's too. Refused: any other option written with one dash (-v, -x, -version) and every argument
// that is no option, since the program takes no file or address.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };

    Action action = Action::Run;
    QString refused; // the first refused argument

    static CommandLine parse(const QStringList &arguments); // without the program's name
    static CommandLine parse(int argc, char **argv);

    static QString helpText();
    static QString versionText();
    QString refusalText() const;

    // For anything but Run: writes the answer (help and version on standard output, a refusal on standard
    // error) and returns the exit status, 0 or 2.
    int answer() const;
};

} // namespace app
