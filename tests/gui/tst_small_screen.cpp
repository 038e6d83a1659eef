// The program's dialogs on a small laptop with large text: a 1024 x 600 screen at scale 2, on an X
// server of that size that the test starts itself. Each dialog's frame stays on the available area and
// its accept button can be seen.
#include "app/DialogFit.h"
#include "app/SettingsDialog.h"
#include "prompts/CertificateDialog.h"
#include "prompts/FolderDialog.h"
#include "prompts/SignInDialog.h"
#include "tools/network/PreferencesDialog.h"
#include "tools/page/TextViewer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <functional>
#include <memory>

using Factory = std::function<QDialog *(QWidget *)>;
// The table carries a function rather than a finished dialog, so each dialog is built within its
// own test run, with that run's window as parent.
Q_DECLARE_METATYPE(Factory)

class TestSmallScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this first and skips the remaining tests if it fails, so no dialog is measured
    // on a wrong screen.
    void initTestCase();
    void dialogsFit_data();
    void dialogsFit();
};

void TestSmallScreen::initTestCase()
{
    // Qt reports the size in scaled units: 1024 x 600 at scale 2 is 512 x 300, which doubled gives
    // the expected size. Without the scale it would come to 2048 x 1200 and fail.
    QCOMPARE(QGuiApplication::primaryScreen()->size() * 2, QSize(1024, 600));
}

void TestSmallScreen::dialogsFit_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("accept"); // the accept button's text; empty: a dialog without buttons
    // The text is compared as the button stores it, so the & of the shortcut belongs to it.
    QTest::newRow("settings") << Factory([](QWidget *w) { return new app::SettingsDialog(w); })
                              << QStringLiteral("&Kaydet");
    QTest::newRow("preferences") << Factory([](QWidget *w) { return new tools::PreferencesDialog(w); })
                                 << QStringLiteral("&Ok");
    QTest::newRow("certificate") << Factory([](QWidget *w) { return new prompts::CertificateDialog(w); })
                                 << QStringLiteral("Select");
    QTest::newRow("sign-in") << Factory([](QWidget *w) {
        return new prompts::SignInDialog(QStringLiteral("destek.firma.com.tr"), QStringLiteral("Destek Masası"),
                                         QString(), true, w);
    }) << QStringLiteral("Oturum aç");
    QTest::newRow("folder") << Factory([](QWidget *w) { return new prompts::FolderDialog(w); }) << QStringLiteral("Ok");
    QTest::newRow("text viewer") << Factory([](QWidget *w) { return new tools::TextViewer(w); }) << QString();
    QTest::newRow("media question") << Factory([](QWidget *w) {
        return new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm"),
                               QStringLiteral("http://127.0.0.1:8765 kameranızı kullanmak istiyor."),
                               QMessageBox::Yes | QMessageBox::No, w);
    }) << QStringLiteral("&Yes");
}

void TestSmallScreen::dialogsFit()
{
    QFETCH(Factory, make);
    QFETCH(QString, accept);
    // Declared before the window and the dialog, so it outlives both: locals are destroyed in
    // reverse order.
    const app::DialogFit fit;
    QWidget window;
    window.resize(400, 250);
    window.show();
    // Destroyed before its parent window, which then no longer lists it as a child; the other way
    // round it would be deleted twice.
    const std::unique_ptr<QDialog> dialog(make(&window));
    dialog->show();
    // The native window, its frame margins and its final position can be relied on only once the
    // window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    const QRect area = dialog->screen()->availableGeometry();
    const QMargins frame = dialog->windowHandle()->frameMargins();
    // For a top-level widget pos() is the frame's corner, but size() leaves the frame out, so only
    // the size grows. With margins of 1 at the sides and bottom and 20 on top, 300 x 200 becomes
    // 302 x 221.
    const QRect outside(dialog->pos(), dialog->size().grownBy(frame));
    QVERIFY2(area.contains(outside), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                    .arg(outside.x())
                                                    .arg(outside.y())
                                                    .arg(outside.width())
                                                    .arg(outside.height())
                                                    .arg(area.width())
                                                    .arg(area.height())));
    if (accept.isEmpty()) return;
    QPushButton *button = nullptr;
    // A hidden button with the same text does not count.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == accept && b->isVisible()) button = b;
    QVERIFY(button);
    // Seen whole: neither outside the dialog nor scrolled away.
    QTRY_COMPARE(button->visibleRegion().boundingRect(), button->rect());
    QVERIFY(dialog->rect().contains(QRect(button->mapTo(dialog.get(), QPoint()), button->size())));
}

// Runs the tests again on a 1024 x 600 X server at scale 2.
int main(int argc, char **argv)
{
    // The variable marks the inner run, started below; without this branch the program would start
    // itself over and over.
    if (qEnvironmentVariableIsSet("VELMORA_SMALL_SCREEN")) {
        QApplication app(argc, argv);
        TestSmallScreen test;
        return QTest::qExec(&test, argc, argv);
    }
    // Takes the first number from 150 up with neither a socket nor a lock file: if X150 and
    // .X151-lock exist, it is 152.
    int display = 150;
    while (display < 250 && (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
                             QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))))
        ++display;
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1024x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(10000)) return 1;
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
    // A started process does not yet accept connections; its socket file shows that it listens.
    QDeadlineTimer ready(10000);
    while (!QFile::exists(socket) && !ready.hasExpired())
        QThread::msleep(50);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    // Set for the inner run only, and before its QApplication exists, which reads it while being
    // constructed.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("VELMORA_SMALL_SCREEN"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    // The inner run's results appear as this process's own output.
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    run.start(QString::fromLocal8Bit(argv[0]), args);
    // No time limit here; the server must stay up until the inner run has ended.
    run.waitForFinished(-1);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    // An exit code means something only after a normal exit, so a crash is reported as 1.
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
}

#include "tst_small_screen.moc"
