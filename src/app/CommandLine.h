#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace settings {
class Store;
} // namespace settings

namespace app {

// The program's own command-line options, read before anything else starts (no display, no engine).
//
// Its own: -h, --help, --version and --settings. Passed on unchanged: Qt's options (-platform, -display, -style,
// -session, ..., with one dash or two, with their values) and every other option written with two dashes,
// which are the web engine's switches (--disable-gpu, --no-sandbox, ...); whatever follows --webEngineArgs is
// the engine's too. Refused: any other option written with one dash (-v, -x, -version) and every argument
// that is no option, since the program takes no file or address.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Action { Run, Help, Version, Settings, Refuse };

    Action action = Action::Run;
    QString refused; // the first refused argument

    static CommandLine parse(const QStringList &arguments); // without the program's name
    static CommandLine parse(int argc, char **argv);

    static QString helpText();
    static QString versionText();
    // Every setting's value in effect and the layer it comes from (settings::Store), secrets masked; the files
    // read first.
    static QString settingsText(const settings::Store &store);
    QString refusalText() const;

    // For anything but Run: writes the answer (help, version and settings on standard output, a refusal on
    // standard error) and returns the exit status, 0 or 2.
    int answer() const;
};

} // namespace app
