// Velmora Alarm: start-up, the main window and the event loop.
#include "app/FrmMain.h"
#include "browser/Runtime.h"
#include "platform/SingleInstance.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    QApplication::setApplicationName(QStringLiteral("velmora-alarm"));
    // The program lives in the tray: a hidden main window keeps it running.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per user and installation, decided before the browser profile is opened: a second
    // start brings the running window back and ends.
    platform::SingleInstance instance(platform::SingleInstance::keyFor(QCoreApplication::applicationDirPath()));
    if (!instance.tryBecomePrimary()) {
        instance.notifyPrimary();
        return 0;
    }

    auto runtime = std::make_unique<browser::Runtime>();
    auto frmMain = std::make_unique<TFrmMain>(runtime.get());
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, frmMain.get(),
                     &TFrmMain::DskShowProgram);
    frmMain->showMaximized();
    const int result = QApplication::exec();

    // The web engine's profile goes before the window, once the window's pages are gone.
    frmMain->ReleaseBrowsers();
    runtime.reset();
    frmMain.reset();
    return result;
}
