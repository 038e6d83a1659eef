// Velmora Alarm: start-up, the main window and the event loop.
#include "app/AccessibleWidgets.h"
#include "app/CommandLine.h"
#include "app/DialogFit.h"
#include "app/MainWindow.h"
#include "app/ProgramRestart.h"
#include "app/Watchdog.h"
#include "browser/Runtime.h"
#include "notify/MissedNotices.h"
#include "platform/Desktop.h"
#include "platform/DrawingChoice.h"
#include "platform/Locale.h"
#include "platform/PlatformChoice.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "settings/ProgramFiles.h"
#include "settings/Store.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <memory>

namespace {

// The texts are written in Turkish. The first of the user's languages that is Turkish or has a catalogue in
// directory decides; with neither the texts stay Turkish. Qt's own texts follow a catalogue's language where
// Qt has that language.
void installTranslations(const QString &directory)
{
    QStringList languages = QLocale::system().uiLanguages();
    // A session locale that the system lacks leaves Qt with "C" (see platform::CharacterType): the session's own.
    if (languages.isEmpty() || languages == QStringList{QStringLiteral("C")})
        languages = QLocale(platform::systemLocaleName()).uiLanguages();
    for (const QString &language : std::as_const(languages)) {
        const QLocale locale(language);
        if (locale.language() == QLocale::Turkish) return;
        auto own = std::make_unique<QTranslator>(qApp);
        if (!own->load(locale, QStringLiteral("velmora-alarm"), QStringLiteral("_"), directory)) continue;
        QCoreApplication::installTranslator(own.release());
        auto qt = std::make_unique<QTranslator>(qApp);
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt.release());
        return;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // --help, --version and a refused argument are answered before anything starts: no display, no engine.
    const app::CommandLine command = app::CommandLine::parse(argc, argv);
    if (command.action != app::CommandLine::Action::Run) return command.answer();

    app::ProgramRestart::recordArguments(argc, argv);
    app::ProgramRestart::current() = app::ProgramRestart::takeState();
    // A UTF-8 character type for Qt, the engine and the engine's processes, which inherit the environment.
    platform::CharacterType::apply();
    // Before Qt, the tray or the engine look for a session bus: none of them may start one.
    platform::SessionBus::prepareEnvironment();
    // xcb on a Wayland session with XWayland, unless the user chose: before Qt reads the variable.
    const platform::PlatformChoice platformChoice = platform::PlatformChoice::apply(argc, argv);
    // OpenGL, or software where OpenGL itself would be drawn in software: before Qt and the engine start.
    const platform::DrawingChoice drawingChoice = platform::DrawingChoice::apply(argc, argv);
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    // The engine shares its OpenGL textures with Qt's windows; drawn in software there are none.
    if (!drawingChoice.software) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    drawingChoice.started();
    QApplication::setApplicationName(QStringLiteral("velmora-alarm"));
    installTranslations(settings::ProgramFiles::current().translationsDirectory());
    // The menu entry's id: docks and task bars match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_DESKTOP_ID));
    // The program lives in the tray: a hidden main window keeps it running.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every dialog on the screen, however small the screen and large the text.
    const app::DialogFit dialogFit;
    // Before the first window: assistive tools see its text fields and combo boxes through them.
    app::AccessibleWidgets::install();

    const settings::ProgramFiles &files = settings::ProgramFiles::current();
    if (!files.makeUserDirectories())
        qWarning("Cannot create %s or %s", qPrintable(QFileInfo(files.settingsFile()).path()),
                 qPrintable(files.cacheDirectory()));

    // One instance per user and cache folder, decided before the browser profile is opened: a second
    // start brings the running window back and ends.
    platform::SingleInstance instance(platform::SingleInstance::keyFor(files.instanceDirectory()));
    // A restart waits for its predecessor, which gives the lock up as it ends.
    for (int i = 0;
         app::ProgramRestart::current() && i < 300 && !instance.tryBecomePrimary() && instance.errorString().isEmpty();
         ++i)
        QThread::msleep(100);
    if (!instance.tryBecomePrimary()) {
        // The token the launcher gave this start lets the running window through the compositor's focus
        // stealing prevention.
        instance.notifyPrimary(3000, qgetenv("XDG_ACTIVATION_TOKEN"));
        return 0;
    }

    // A setting changed in any of its files (the user's, the machine's defaults, the managed ones) applies at once.
    settings::Store::program().watchFiles();

    // The kind of desktop session is chosen once, here.
    platformChoice.log();
    drawingChoice.log();
    const std::unique_ptr<platform::Desktop> desktop = platform::createDesktop();
    browser::Runtime::exposePagesToAssistiveTools(platform::SessionBus::accessibilityEnabled());
    auto runtime = std::make_unique<browser::Runtime>();
    auto window = std::make_unique<app::MainWindow>(runtime.get(), *desktop);
    // The history of notices lasts across starts (only the program's own, not the tests' windows).
    if (files.makeHistoryDirectory())
        window->missedNotices()->useHistoryFile(files.historyFile());
    else
        qWarning("Cannot create %s", qPrintable(QFileInfo(files.historyFile()).path()));
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, window.get(),
                     [&desktop, &window](const QString &token) {
                         desktop->useActivationToken(token);
                         window->showProgram();
                     });
    if (app::ProgramRestart::current() && app::ProgramRestart::current()->hidden)
        window->startInTray();
    else
        window->showMaximized();
    // From here on a main thread that stops answering ends the program and starts it again.
    app::Watchdog watchdog([&window] { return !window->isVisible(); });
    app::Watchdog::installTestHang(&watchdog);
    watchdog.start();
    const int result = QApplication::exec();
    watchdog.stop();

    // The web engine's profile goes before the window, once the window's pages are gone.
    const std::optional<app::ProgramRestart::State> restart = window->restartState();
    window->releaseBrowsers();
    runtime.reset();
    window.reset();
    if (restart) {
        instance.release();
        if (!app::ProgramRestart::launch(*restart)) qWarning("The program could not start itself again");
    }
    return result;
}
