// The browser tools on a real page and the real X server: the page menu's rows in each state of the
// browser, items chosen with the mouse, the results of DevTools methods (files and boxes), F12 from the
// page, the panel and other windows, and the colour scheme across reloads and navigations.
#include "ToolsTestSupport.h"
#include "WebEngineTest.h"
#include "browser/Browser.h"
#include "browser/BrowserPage.h"
#include "browser/DevToolsChannel.h"
#include "tools/BrowserTools.h"
#include "tools/Command.h"
#include "tools/PageMenu.h"
#include "tools/ToolMenu.h"
#include "tools/devtools/DevToolsPanel.h"
#include "tools/devtools/DevToolsResults.h"
#include "tools/page/ColorScheme.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Works the browser tools as a user would: xdotool moves the real pointer and presses real keys,
// while pages come from a local test server. initTestCase() builds one window with its browser,
// DevTools channel and tools, which the tests share, and cleanup() puts that state back between
// them. A typical test opens a menu with rightClick(), clicks an entry with choose(), and waits
// for the effect in the page, the panel, a message box or a save dialog. run() asks the engine
// directly over the same channel, both to set up a state and to check it. Input arrives only as
// the event loop runs, so a sent click or key is followed by a wait.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    // False when xdotool is missing, takes over 10 s, crashes or reports an error. The wait does
    // not run the program's event loop, so the input it caused is handled only in the caller's
    // next wait.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The short sleep lets the pointer's move arrive before the press. True means the click was sent,
// not that a widget has handled it. Button 1 is left, 3 is right.
bool clickAt(const QPoint &global, int button = 1)
{
    return xdotool({u"mousemove"_s, QString::number(global.x()), QString::number(global.y()), u"sleep"_s, u"0.1"_s,
                    u"click"_s, QString::number(button)});
}

QMenu *waitForPopup()
{
    QMenu *menu = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        3000);
    // Asked again because the wait may have run out with a menu that is not visible; callers get
    // either a visible menu or null.
    return menu && menu->isVisible() ? menu : nullptr;
}

// The rows after the engine's own items, as captions ("-" a separator), conditional rows included.
QStringList toolRows(QMenu *menu)
{
    QStringList rows;
    // A sub-menu counts as one row under its own caption; its entries are not listed.
    for (QAction *a : menu->actions())
        if (tools::isToolItem(a)) rows << (a->isSeparator() ? u"-"_s : a->text());
    return rows;
}

// Searches depth first through the sub-menus, so an entry such as SchemeDark is found from the top
// menu. Returns null when the command is not offered.
QAction *action(QMenu *menu, tools::Command id)
{
    for (QAction *a : menu->actions()) {
        if (tools::commandOf(a) == id) return a;
        if (a->menu())
            if (QAction *inner = action(a->menu(), id)) return inner;
    }
    return nullptr;
}

QMessageBox *waitForBox()
{
    QMessageBox *box = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // With several boxes visible the last one found is taken, so a test should answer one
            // box before it causes the next.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible()) box = b;
            return box != nullptr;
        },
        30000);
    return box;
}

// Gives a save dialog up to 15 s, as the data is fetched from the engine before the dialog shows.
// Null when none came.
QFileDialog *waitForSaveDialog()
{
    QFileDialog *dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) dialog = d;
            return dialog != nullptr;
        },
        15000);
    return dialog;
}

// Sees the release of key (not a repeat) on the program's widgets, not on a page's input widget, which
// hands it to the page first; done once the events posted before it have run.
struct KeyReleaseWatch : QObject {
    // A filter on the application sees the events of every object in this thread. It goes when the
    // watch is destroyed.
    explicit KeyReleaseWatch(int watched) : key(watched) { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast comes before the type is known; key() is read only once the type check to its
        // left has passed.
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease && keyEvent->key() == key && !keyEvent->isAutoRepeat() &&
            watched->isWidgetType() && !browser::Browser::isPageInputWidget(watched) && !seen) {
            // A release nobody accepts travels on to the parent widgets and would match again
            // there; only the first one counts.
            seen = true;
            QMetaObject::invokeMethod(
                this, [this] { done = true; }, Qt::QueuedConnection);
        }
        // Only watches: the event goes on to its receiver unchanged.
        return false;
    }
    int key;
    bool seen = false;
    bool done = false;
};

// Closes the box and returns its text.
QString answerBox()
{
    QMessageBox *box = waitForBox();
    // A text no real box has, so that the caller's comparison fails with a readable reason.
    if (!box) return u"<no box>"_s;
    const QString text = box->text();
    // The box may be deleted as it closes, so the wait below must not use the bare pointer. The
    // text was copied before the click for the same reason.
    const QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    (void)QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 5000);
    return text;
}

// Answers the next modal box (one that runs its own loop) with button, from the event loop.
void answerModalLater(QMessageBox::StandardButton button)
{
    // The caller is about to block in the box's own loop, so the answer has to come from a timer
    // that fires inside it. It polls every 100 ms until a box with the wanted button is active.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (QAbstractButton *b = box->button(button)) {
                timer->deleteLater();
                b->click();
            }
        }
    });
    timer->start(100);
    // Gives up after 15 s, so that a box of a later test is not answered. If the timer is already
    // gone, this does nothing.
    QTimer::singleShot(15000, timer, &QObject::deleteLater);
}

bool saveAs(const QString &file, bool expectReplaceQuestion = false)
{
    QFileDialog *dialog = waitForSaveDialog();
    if (!dialog) return false;
    // Has to be set up before accept(), which asks about replacing the file and returns only after
    // the answer.
    if (expectReplaceQuestion) answerModalLater(QMessageBox::Yes);
    dialog->selectFile(file);
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
    // runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();
    return true;
}

// Lists the text of the selected rows in a DevTools element tree. querySelectorAll does not look
// into shadow roots, so the walk enters each one itself. Zero-width spaces are removed so that a
// search for plain text matches; nothing selected gives an empty string.
const QString kDeepSelected = uR"JS((function () {
  const out = [];
  (function walk(root) {
    for (const el of root.querySelectorAll('li.selected')) out.push(el.textContent.replace(/\u200b/g, ''));
    for (const el of root.querySelectorAll('*')) if (el.shadowRoot) walk(el.shadowRoot);
  })(document);
  return out.join('|');
})())JS"_s;

// Ends with "|" so that a row's rowsAfter can be appended directly.
const QString kRowsBefore = u"-|Take snapshot...|Get navigation entries|-|Copy displayed text to clipboard|"
                            "Copy HTML to clipboard|Copy HTML frame identifiers to clipboard|"
                            "Copy HTML frame names to clipboard|-|Save preferences as...|-|Modify HTML document|"
                            "Print using Javascript|Show server headers|Browser information...|"_s;

} // namespace

class TestBrowserTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void pageMenuRows_data();
    void pageMenuRows();
    void pageMenuActions();
    void showDevToolsSelectsTheElementAtThePoint();
    void panelWidthAndHiddenChannel();
    void browserInformation();
    void screenshotFromTheToolMenu();
    void mhtmlReplacesAfterAsking();
    void failedMethods_data();
    void failedMethods();
    void eachResultBelongsToItsRequest();
    void f12TogglesOnce_data();
    void f12TogglesOnce();
    void colorSchemeSurvivesReloadAndNavigation();
    void scriptsRunInTheClickedFrame_data();
    void scriptsRunInTheClickedFrame();
    void adoptedPagesOfferOnlyDevTools();
    void toolMenuItems();

private:
    // Asked from the browser at each use rather than kept.
    QWebEnginePage *page() const { return m_browser->mainPage(); }
    QWidget *view() const { return m_browser->view(); }
    QMenu *rightClick(const QPoint &pagePoint, QWidget *in = nullptr);
    bool choose(QMenu *menu, tools::Command id);
    QJsonObject run(QWebEnginePage *page, const QString &method, const QJsonObject &params = {});

    TestPageServer m_server;
    QTemporaryDir m_dir;
    QWebEngineProfile *m_profile = nullptr;
    browser::DevToolsChannel *m_channel = nullptr;
    QMainWindow *m_window = nullptr;
    QSplitter *m_splitter = nullptr;
    browser::Browser *m_browser = nullptr;
    tools::BrowserTools *m_tools = nullptr;
    QPushButton *m_configButton = nullptr;
    // Takes the place of the program's own setting: the tools read and switch it only through the
    // two functions given in initTestCase().
    bool m_downloadsAllowed = true;
    QPoint m_pointer;
};

void TestBrowserTools::initTestCase()
{
    QVERIFY2(xdotool({u"version"_s}), "xdotool is needed for the mouse and the keys");
    // Kept before the first click moves it; cleanupTestCase() puts it back.
    m_pointer = QCursor::pos();
    // The target covers x 100 to 160 and y 30 to 70, so a click at (120, 45) hits it and one at
    // (20, 20) does not.
    m_server.pages["/"] = "<html><head><style>body{margin:0}#target{position:absolute;left:100px;top:30px;"
                          "width:60px;height:40px;background:#8ac}</style></head><body><p>mhtml-check-text</p>"
                          "<div id=\"target\">x</div></body></html>";
    m_server.pages["/other"] = "<html><body><p>second page</p></body></html>";
    // The frame covers x 300 to 600 and y 0 to 200: (400, 100) is inside it and (20, 20) belongs
    // to the main page.
    m_server.pages["/frames"] = "<html><body style=\"margin:0\"><iframe id=\"inner\" src=\"/inner\" style=\"position:"
                                "absolute;left:300px;top:0;width:300px;height:200px;border:0\"></iframe></body></html>";
    m_server.pages["/inner"] = "<html><body style=\"background:#cea\">inner frame</body></html>";
    m_profile = new QWebEngineProfile(this);
    m_channel = new browser::DevToolsChannel(m_profile, this);
    m_window = new QMainWindow;
    m_window->resize(1200, 800);
    m_configButton = new QPushButton(u"≡"_s);
    auto *central = new QWidget(m_window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_configButton, 0, Qt::AlignRight);
    m_splitter = new QSplitter(central);
    auto *host = new QWidget(m_splitter);
    // The host gets a layout without margins, so the page fills it from its corner.
    host->setLayout(new QVBoxLayout);
    host->layout()->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(host);
    layout->addWidget(m_splitter, 1);
    m_window->setCentralWidget(central);
    m_browser = new browser::Browser(m_profile, this);
    tools::Host parts;
    parts.browser = m_browser;
    parts.channel = m_channel;
    parts.window = m_window;
    parts.splitter = m_splitter;
    parts.downloadsAllowed = [this] { return m_downloadsAllowed; };
    parts.toggleDownloads = [this] { m_downloadsAllowed = !m_downloadsAllowed; };
    parts.profile = m_profile;
    m_tools = new tools::BrowserTools(parts, this);
    // The tool menu hangs on an ordinary button, so tests can open it with a real click.
    connect(m_configButton, &QPushButton::clicked, this, [this] { m_tools->toolMenu()->popup(m_configButton); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_browser->createBrowser(host, m_server.url("/")));
    m_tools->attach(page());
    // As the navigation bar does in the program.
    page()->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    connect(page(), &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.accept(); });
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    QVERIFY(loaded.wait(20000));
    // xdotool's keys go to whichever window has the input focus, so this one must be active before
    // a test presses any.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestBrowserTools::cleanupTestCase()
{
    // The tests after this one on the same desktop find the pointer where it was.
    xdotool({u"mousemove"_s, QString::number(m_pointer.x()), QString::number(m_pointer.y())});
    // The profile stays a child of the test object and so outlives the pages made on it.
    delete m_window; // the view goes with it; the browser's pages after it
    delete m_browser;
    delete m_channel;
}

// Runs after each data row too, also after a failed one, so a row can change shared state without
// undoing it.
void TestBrowserTools::cleanup()
{
    // Sub-menus are pop-ups of their own, so they are closed one after another until none is left.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // A box or dialog left by a failed test would otherwise be taken for the next test's own by
    // waitForBox() or waitForSaveDialog().
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<QMessageBox *>(w) || qobject_cast<QFileDialog *>(w))) w->close();
    m_tools->panel()->close();
    m_browser->setAudioMuted(false);
    m_browser->resetZoom();
    if (m_browser->isFullScreen()) {
        m_browser->exitFullScreen();
        QTRY_VERIFY(!m_browser->isFullScreen());
    }
    m_tools->colorScheme()->setMode(tools::ColorScheme::Mode::System);
    // Loads only when the address differs: a test that changed "/" itself has to load it again, as
    // f12TogglesOnce() does.
    if (page()->url() != m_server.url("/")) QVERIFY(load(page(), m_server.url("/")));
    m_window->activateWindow();
}

QJsonObject TestBrowserTools::run(QWebEnginePage *target, const QString &method, const QJsonObject &params)
{
    // Shared with the callback, so an answer that comes after the wait has run out still has a
    // valid place to go.
    auto reply = std::make_shared<std::optional<browser::DevToolsReply>>();
    m_channel->execute(target, method, params, this, [reply](const browser::DevToolsReply &r) { *reply = r; });
    (void)QTest::qWaitFor([&] { return reply->has_value(); }, 15000);
    // A failure or a timeout comes back as an object with the key "failed", which callers look
    // for; otherwise this is the method's own result.
    if (!reply->has_value() || !(*reply)->ok)
        return {{u"failed"_s, reply->has_value() ? (*reply)->errorMessage : u"timeout"_s}};
    return (*reply)->result;
}

// The point is in the widget's coordinates, which match the page's own at 100 % zoom and
// unscrolled. Returns null if the click could not be sent or no menu came.
QMenu *TestBrowserTools::rightClick(const QPoint &pagePoint, QWidget *in)
{
    // One click: the first right-click on a page that has only just been shown opens the menu as well.
    QWidget *target = in ? in : view();
    return clickAt(target->mapToGlobal(pagePoint), 3) ? waitForPopup() : nullptr;
}

// Clicks the entry with the mouse instead of triggering its action, so a hidden or covered entry
// fails. Looks one sub-menu deep. True means the click was sent; the caller waits for its effect.
bool TestBrowserTools::choose(QMenu *menu, tools::Command id)
{
    QAction *a = action(menu, id);
    if (!a) return false;
    QMenu *in = menu;
    if (!menu->actions().contains(a)) {
        // In a sub-menu: its entry first.
        for (QAction *entry : menu->actions())
            if (entry->menu() && entry->menu()->actions().contains(a)) {
                // The click opens the sub-menu, whose entries have a place on the screen only once
                // it is visible.
                clickAt(menu->mapToGlobal(menu->actionGeometry(entry).center()));
                in = entry->menu();
                if (!QTest::qWaitFor([&] { return in->isVisible(); }, 5000)) return false;
            }
    }
    // The menu takes clicks once it is on the screen and has the mouse grab.
    if (!QTest::qWaitForWindowExposed(in) ||
        !QTest::qWaitFor([&] { return QApplication::activePopupWidget() == in; }, 5000))
        return false;
    return clickAt(in->mapToGlobal(in->actionGeometry(a).center()));
}

void TestBrowserTools::pageMenuRows_data()
{
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("rowsAfter");
    QTest::addColumn<QString>("checked");
    const int system = int(tools::ColorScheme::Mode::System), light = int(tools::ColorScheme::Mode::Light),
              dark = int(tools::ColorScheme::Mode::Dark);
    // rowsAfter holds the rows below kRowsBefore, joined with "|"; checked names the one ticked
    // colour scheme.
    QTest::newRow("closed, 100 %") << false << false << 1.0 << false << system
                                   << u"Show DevTools|Mute audio|-|Increment zoom|Decrement zoom|-|Color scheme"_s
                                   << u"System"_s;
    QTest::newRow("panel open") << true << false << 1.0 << false << system
                                << u"Hide DevTools|Mute audio|-|Increment zoom|Decrement zoom|-|Color scheme"_s
                                << u"System"_s;
    QTest::newRow("muted") << false << true << 1.0 << false << system
                           << u"Show DevTools|Unmute audio|-|Increment zoom|Decrement zoom|-|Color scheme"_s
                           << u"System"_s;
    // "Reset zoom" appears only when the zoom is not 100 %.
    QTest::newRow("150 %") << false << false << 1.5 << false << system
                           << u"Show DevTools|Mute audio|-|Increment zoom|Decrement zoom|Reset zoom|-|Color scheme"_s
                           << u"System"_s;
    // At either end of the zoom range the step that would leave it is missing, not merely
    // disabled: no "Increment zoom" at 5.0, no "Decrement zoom" at 0.25.
    QTest::newRow("upper limit") << false << false << 5.0 << false << light
                                 << u"Show DevTools|Mute audio|-|Decrement zoom|Reset zoom|-|Color scheme"_s
                                 << u"Light"_s;
    QTest::newRow("lower limit") << false << false << 0.25 << false << dark
                                 << u"Show DevTools|Mute audio|-|Increment zoom|Reset zoom|-|Color scheme"_s
                                 << u"Dark"_s;
    // Several states at once: each changes its own rows, and "Exit fullscreen" comes with a
    // separator of its own.
    QTest::newRow("full screen") << true << true << 1.0 << true << dark
                                 << u"Hide DevTools|Unmute audio|-|Increment zoom|Decrement zoom|-|Exit fullscreen|"
                                    "-|Color scheme"_s
                                 << u"Dark"_s;
}

void TestBrowserTools::pageMenuRows()
{
    QFETCH(bool, panelOpen);
    QFETCH(bool, muted);
    QFETCH(double, zoom);
    QFETCH(bool, fullScreen);
    QFETCH(int, scheme);
    QFETCH(QString, rowsAfter);
    QFETCH(QString, checked);
    if (panelOpen) m_tools->panel()->open();
    m_browser->setAudioMuted(muted);
    page()->setZoomFactor(zoom);
    m_tools->colorScheme()->setMode(tools::ColorScheme::Mode(scheme));
    if (fullScreen) {
        // A page may go full screen only on a user's action; userGesture makes the engine treat
        // the script as one.
        run(page(), u"Runtime.evaluate"_s,
            {{u"expression"_s, u"document.documentElement.requestFullscreen()"_s}, {u"userGesture"_s, true}});
        QTRY_VERIFY_WITH_TIMEOUT(m_browser->isFullScreen(), 10000);
    }
    // The zoom must have settled before the click, as the menu's rows depend on it.
    QTRY_COMPARE(page()->zoomFactor(), zoom);
    QMenu *menu = rightClick(QPoint(20, 20));
    QVERIFY(menu);
    // The engine's own items come first.
    QVERIFY(!menu->actions().isEmpty());
    QVERIFY(!tools::isToolItem(menu->actions().first()));
    QCOMPARE(toolRows(menu).join(u'|'), kRowsBefore + rowsAfter);
    // Found by object name, so the check does not depend on the caption.
    QMenu *schemes = menu->findChild<QMenu *>(u"colorSchemeMenu"_s);
    QVERIFY(schemes);
    QStringList schemeRows, checkedRows;
    for (QAction *a : schemes->actions()) {
        schemeRows << a->text();
        if (a->isChecked()) checkedRows << a->text();
    }
    QCOMPARE(schemeRows, (QStringList{u"System"_s, u"Light"_s, u"Dark"_s}));
    // Exactly one scheme may be ticked; a second tick would make this list longer.
    QCOMPARE(checkedRows, QStringList{checked});
    // Every row is usable.
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && tools::isToolItem(a)) QVERIFY2(a->isEnabled(), qPrintable(a->text()));
}

void TestBrowserTools::pageMenuActions()
{
    // Each chosen with the mouse does what it says.
    QMenu *menu = rightClick(QPoint(20, 20));
    // Each choice closes its menu, so each step opens a new one, which must show the state the
    // last step left: after "Mute audio" only "Unmute audio" can be chosen.
    QVERIFY(menu && choose(menu, tools::Command::MuteAudio));
    QTRY_VERIFY(m_browser->audioMuted());
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::UnmuteAudio));
    QTRY_VERIFY(!m_browser->audioMuted());
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::IncrementZoom));
    // One step up from 100 % is 110 %, and one step down is 90 %.
    QTRY_COMPARE(page()->zoomFactor(), 1.1);
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::PageResetZoom));
    QTRY_COMPARE(page()->zoomFactor(), 1.0);
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::DecrementZoom));
    QTRY_COMPARE(page()->zoomFactor(), 0.9);
    // The page menu steps along the tool menu's ladder: 80 % comes between 90 % and 75 % in both.
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::DecrementZoom));
    QTRY_COMPARE(page()->zoomFactor(), 0.8);
    m_browser->resetZoom();
    run(page(), u"Runtime.evaluate"_s,
        {{u"expression"_s, u"document.documentElement.requestFullscreen()"_s}, {u"userGesture"_s, true}});
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->isFullScreen(), 10000);
    // The browser's flag and the page's own view of it are checked separately, as both have to
    // agree.
    QTRY_VERIFY(evaluate(page(), u"document.fullscreenElement === document.documentElement"_s).toBool());
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::ExitFullScreen));
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->isFullScreen(), 10000);
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::ShowDevTools));
    QTRY_VERIFY(m_tools->panel()->isOpen());
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::HideDevTools));
    QTRY_VERIFY(!m_tools->panel()->isOpen());
}

void TestBrowserTools::showDevToolsSelectsTheElementAtThePoint()
{
    // Inside the box of #target, away from the page's other text.
    QMenu *menu = rightClick(QPoint(120, 45));
    QVERIFY(menu && choose(menu, tools::Command::ShowDevTools));
    QTRY_VERIFY(m_tools->panel()->isOpen());
    // The panel opens at a quarter of the window: 300 of 1200 pixels.
    QTRY_COMPARE(m_tools->panel()->container()->width(), m_window->width() / 4);
    auto *tools = qobject_cast<QWebEngineView *>(m_tools->panel()->view());
    QVERIFY(tools);
    QTRY_VERIFY2_WITH_TIMEOUT(evaluate(tools->page(), kDeepSelected).toString().contains(u"id=\"target\""_s),
                              qPrintable(evaluate(tools->page(), kDeepSelected).toString()), 30000);
}

void TestBrowserTools::panelWidthAndHiddenChannel()
{
    tools::DevToolsPanel *panel = m_tools->panel();
    panel->open();
    QTRY_COMPARE(panel->container()->width(), m_window->width() / 4);
    // returnByValue puts the number itself into the answer, which reads {"result": {"value": 42}}.
    const QJsonObject sum{{u"expression"_s, u"6 * 7"_s}, {u"returnByValue"_s, true}};
    // The frontend has attached once its element tree shows the page.
    auto *frontend = qobject_cast<QWebEngineView *>(panel->view());
    QVERIFY(frontend);
    QTRY_VERIFY_WITH_TIMEOUT(!evaluate(frontend->page(), kDeepSelected).toString().isEmpty(), 30000);
    // The frontend and the test's own channel work on the same page at once; neither may shut the
    // other out.
    QCOMPARE(run(page(), u"Runtime.evaluate"_s, sum).value(u"result"_s).toObject().value(u"value"_s).toInt(), 42);
    // The user drags the panel wider; the next opening gives it a quarter again.
    m_splitter->setSizes({500, m_splitter->width() - 505});
    QTRY_VERIFY(panel->container()->width() > m_window->width() / 2);
    panel->close();
    QVERIFY(!panel->container()->isVisible());
    // Closing the panel must not take the channel away from the tools that still use it.
    QCOMPARE(run(page(), u"Runtime.evaluate"_s, sum).value(u"result"_s).toObject().value(u"value"_s).toInt(), 42);
    panel->open();
    QTRY_COMPARE(panel->container()->width(), m_window->width() / 4);
}

void TestBrowserTools::browserInformation()
{
    // No page is given, as this method concerns the browser as a whole. Its answer is the source
    // for the expected text, so the test holds for any engine version.
    const QJsonObject version = run(nullptr, u"Browser.getVersion"_s);
    QVERIFY(!version.contains(u"failed"_s));
    QMenu *menu = rightClick(QPoint(20, 20));
    QVERIFY(menu && choose(menu, tools::Command::BrowserInformation));
    // Only the part before the first dot is kept; the expected user agent fills the rest with
    // ".0.0.0".
    const QString major = QString::fromLatin1(qWebEngineChromiumVersion()).section(u'.', 0, 0);
    QCOMPARE(answerBox(), u"protocolVersion: "_s + version.value(u"protocolVersion"_s).toString() + u"\nproduct: "_s +
                              version.value(u"product"_s).toString() + u"\nrevision: "_s +
                              version.value(u"revision"_s).toString() + u"\nuserAgent: "_s +
                              version.value(u"userAgent"_s).toString() + u"\njsVersion: "_s +
                              version.value(u"jsVersion"_s).toString() +
                              u"\n\nGetDefaultCEFUserAgent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 "
                              "(KHTML, like Gecko) Chrome/"_s +
                              major + u".0.0.0 Safari/537.36"_s);
}

void TestBrowserTools::screenshotFromTheToolMenu()
{
    QVERIFY(clickAt(m_configButton->mapToGlobal(m_configButton->rect().center())));
    QMenu *menu = waitForPopup();
    QVERIFY(menu);
    QAction *shot = menu->findChild<QAction *>(u"takeScreenshotItem"_s);
    QVERIFY(shot);
    QVERIFY(clickAt(menu->mapToGlobal(menu->actionGeometry(shot).center())));
    const QString file = m_dir.filePath(u"shot.png"_s);
    QVERIFY(saveAs(file));
    QCOMPARE(answerBox(), u"File saved successfully"_s);
    const QImage image(file);
    QVERIFY(!image.isNull());
    // The picture is in device pixels: a view of 800 by 600 at a ratio of 2 gives 1600 by 1200.
    QCOMPARE(image.size(), view()->size() * view()->devicePixelRatio());
}

void TestBrowserTools::mhtmlReplacesAfterAsking()
{
    const QString file = m_dir.filePath(u"page.mhtml"_s);
    {
        // The block closes the file, and so writes it out, before the program is asked to replace
        // it.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QVERIFY(clickAt(m_configButton->mapToGlobal(m_configButton->rect().center())));
    QMenu *menu = waitForPopup();
    QVERIFY(menu);
    QAction *mhtml = menu->findChild<QAction *>(u"saveAsMhtmlItem"_s);
    QVERIFY(clickAt(menu->mapToGlobal(menu->actionGeometry(mhtml).center())));
    // True because the file exists: the dialog asks before replacing it, and the question is
    // answered with Yes.
    QVERIFY(saveAs(file, true));
    QCOMPARE(answerBox(), u"File saved successfully"_s);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Quoted-printable: lines are broken with "=" at their end.
    const QByteArray bytes = saved.readAll().replace("=\r\n", "");
    QVERIFY(bytes.contains("mhtml-check-text"));
    QVERIFY(bytes.contains("multipart/related"));
}

void TestBrowserTools::failedMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("shown");
    // The engine's message is put in single quotes and each quote inside it is doubled, so
    // 'Page.noSuchMethod' wasn't found becomes '''Page.noSuchMethod'' wasn''t found'. -32601 is
    // the JSON-RPC code for an unknown method.
    QTest::newRow("unknown") << u"Page.noSuchMethod"_s
                             << u"DevTools Error (-32601) : '''Page.noSuchMethod'' wasn''t found'"_s;
    QTest::newRow("quote in the name") << u"Page.O'Neil"_s
                                       << u"DevTools Error (-32601) : '''Page.O''Neil'' wasn''t found'"_s;
}

void TestBrowserTools::failedMethods()
{
    QFETCH(QString, method);
    QFETCH(QString, shown);
    m_tools->results()->execute(method);
    QCOMPARE(answerBox(), shown);
}

void TestBrowserTools::eachResultBelongsToItsRequest()
{
    // A failed request and a screenshot right after it: each gets its own answer. A method without data
    // reports success.
    m_tools->results()->execute(u"Browser.noSuchMethod"_s);
    // Sent without waiting for the answer above, so both requests are under way together and a
    // mixed-up answer would show.
    m_tools->results()->takeScreenshot();
    QCOMPARE(answerBox(), u"DevTools Error (-32601) : '''Browser.noSuchMethod'' wasn''t found'"_s);
    // A name no other test uses, so no question about replacing comes up.
    const QString file = m_dir.filePath(u"second.png"_s);
    QVERIFY(saveAs(file));
    QCOMPARE(answerBox(), u"File saved successfully"_s);
    QVERIFY(!QImage(file).isNull());
    m_tools->results()->execute(u"Page.bringToFront"_s);
    QCOMPARE(answerBox(), u"DevTools method executed successfully!"_s);
}

void TestBrowserTools::f12TogglesOnce_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("keys");
    const QStringList tap{u"key"_s, u"F12"_s};
    // Holding the key for 1.5 s makes the X server repeat it; the repeats must not toggle the
    // panel again.
    const QStringList hold{u"keydown"_s, u"F12"_s, u"sleep"_s, u"1.5"_s, u"keyup"_s, u"F12"_s};
    QTest::newRow("page") << u"page"_s << tap;
    QTest::newRow("page, held") << u"page"_s << hold;
    QTest::newRow("page that takes its keys") << u"greedy page"_s << tap;
    QTest::newRow("panel") << u"panel"_s << tap;
    QTest::newRow("panel, held") << u"panel"_s << hold;
    QTest::newRow("other window") << u"other"_s << tap;
    QTest::newRow("other window, held") << u"other"_s << hold;
}

void TestBrowserTools::f12TogglesOnce()
{
    QFETCH(QString, where);
    QFETCH(QStringList, keys);
    tools::DevToolsPanel *panel = m_tools->panel();
    // Owned here, so the extra window goes away on every return, including a failed check.
    std::unique_ptr<QLineEdit> other;
    QWidget *focused = nullptr; // the view whose page gets the keys
    // The page cancels every key in the capture phase, before other listeners see it; F12 must
    // work all the same.
    if (where == u"greedy page"_s) evaluate(page(), u"addEventListener('keydown', e => e.preventDefault(), true); 1"_s);
    if (where == u"panel"_s) {
        panel->open();
        auto *tools = qobject_cast<QWebEngineView *>(panel->view());
        QVERIFY(tools);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(tools->page(), u"document.readyState"_s).toString() == u"complete"_s, 20000);
        // The frontend takes the click once its element tree shows the page.
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate(tools->page(), kDeepSelected).toString().isEmpty(), 30000);
        // A real click moves the keyboard focus from the page into the panel's frontend.
        QVERIFY(clickAt(tools->mapToGlobal(QPoint(tools->width() / 2, tools->height() - 20))));
        focused = tools;
    } else if (where == u"other"_s) {
        other = std::make_unique<QLineEdit>();
        other->setWindowTitle(u"address"_s);
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(other.get()));
        QVERIFY(clickAt(other->mapToGlobal(other->rect().center())));
        QTRY_VERIFY(other->hasFocus());
    } else {
        QVERIFY(clickAt(view()->mapToGlobal(QPoint(20, 200))));
        focused = view();
    }
    // The view hands its focus to an inner widget, so the proxy is asked. In the "other" rows
    // focused is null and the line edit was checked above.
    if (focused) QTRY_VERIFY(focused->focusProxy() && focused->focusProxy()->hasFocus());
    const bool wasOpen = panel->isOpen();
    QSignalSpy toggled(panel, &tools::DevToolsPanel::openChanged);
    // Once the key's last release has come back to the program's widgets (from the page, when it has the
    // focus) and the events posted before have run, F12 has done all it would.
    KeyReleaseWatch released(Qt::Key_F12);
    QVERIFY(xdotool(keys));
    QTRY_COMPARE(toggled.size(), 1);
    QTRY_VERIFY(released.done);
    // The wait above ends at the first toggle; this second look, after the release, catches a key
    // that toggled twice.
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(panel->isOpen(), !wasOpen);
    // Loading again removes the key listener. cleanup() would not do it, as the address is
    // unchanged.
    if (where == u"greedy page"_s) QVERIFY(load(page(), m_server.url("/")));
}

void TestBrowserTools::colorSchemeSurvivesReloadAndNavigation()
{
    const QString dark = u"matchMedia('(prefers-color-scheme: dark)').matches"_s;
    // The later checks mean something only if the page is not dark from the start.
    QCOMPARE(evaluate(page(), dark).toBool(), false);
    QMenu *menu = rightClick(QPoint(20, 20));
    QVERIFY(menu && choose(menu, tools::Command::SchemeDark));
    QTRY_COMPARE(evaluate(page(), dark).toBool(), true);
    // Created before the reload starts, so its end cannot be missed.
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    page()->triggerAction(QWebEnginePage::Reload);
    QVERIFY(loaded.wait(20000));
    QTRY_COMPARE(evaluate(page(), dark).toBool(), true);
    // Another origin: the engine may give the page a new process and protocol target.
    QVERIFY(load(page(), QUrl(u"http://localhost:%1/other"_s.arg(m_server.serverPort()))));
    QTRY_COMPARE(evaluate(page(), dark).toBool(), true);
    QVERIFY(load(page(), m_server.url("/other")));
    QTRY_COMPARE(evaluate(page(), dark).toBool(), true);
    QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::SchemeSystem));
    QTRY_COMPARE(evaluate(page(), dark).toBool(), false);
}

void TestBrowserTools::scriptsRunInTheClickedFrame_data()
{
    QTest::addColumn<bool>("frameGone");
    QTest::newRow("frame there") << false;
    QTest::newRow("frame gone") << true;
}

void TestBrowserTools::scriptsRunInTheClickedFrame()
{
    QFETCH(bool, frameGone);
    QVERIFY(load(page(), m_server.url("/frames")));
    // The chosen item adds a style element, and none of these pages has one at first, so the count
    // tells in which frame its script ran.
    const QString styles = u"document.querySelectorAll('style').length"_s;
    // -1 stands for a frame that is gone. The frame comes from the same server as the page, so the
    // page may read its document.
    const QString innerStyles = u"(document.getElementById('inner') ? document.getElementById('inner')"
                                ".contentDocument.querySelectorAll('style').length : -1)"_s;
    QTRY_COMPARE(evaluate(page(), u"document.getElementById('inner').contentDocument.readyState"_s).toString(),
                 u"complete"_s);
    QMenu *menu = rightClick(QPoint(400, 100));
    QVERIFY(menu);
    if (frameGone) {
        // The channel answers in order: once this has its answer, the menu knows the clicked frame.
        QVERIFY(!run(page(), u"DOM.getNodeForLocation"_s, {{u"x"_s, 400}, {u"y"_s, 100}}).contains(u"failed"_s));
        // Removed while the menu is still open, so the chosen item refers to a frame that no
        // longer exists.
        evaluate(page(), u"document.getElementById('inner').remove(); 1"_s);
    }
    QVERIFY(choose(menu, tools::Command::ModifyHtml));
    if (frameGone) {
        QCOMPARE(evaluate(page(), innerStyles).toInt(), -1);
        // The same item in the main frame afterwards: once its style is there, the gone frame's run has
        // had its answer too, and it added nothing anywhere.
        QVERIFY((menu = rightClick(QPoint(20, 20))) && choose(menu, tools::Command::ModifyHtml));
        QTRY_COMPARE(evaluate(page(), styles).toInt(), 1);
        // The wait above passes as soon as the count is 1; reading again would show a second style
        // from the first run.
        QCOMPARE(evaluate(page(), styles).toInt(), 1);
        // The main frame has a style now, so the last check below does not apply here.
        return;
    } else {
        QTRY_COMPARE(evaluate(page(), innerStyles).toInt(), 1);
        QVERIFY(evaluate(page(), u"document.getElementById('inner').contentDocument.querySelector('style')"
                                 ".textContent"_s)
                    .toString()
                    .startsWith(u"@page {size: A4; margin: 0;}"_s));
    }
    // The item ran in the clicked frame alone and left the main page as it was.
    QCOMPARE(evaluate(page(), styles).toInt(), 0);
}

void TestBrowserTools::adoptedPagesOfferOnlyDevTools()
{
    // A child of the main window, so it is cleaned up with it if a check fails before the delete
    // at the end.
    auto *window = new QWebEngineView(m_window);
    window->setWindowFlag(Qt::Window);
    window->resize(600, 400);
    auto *adopted = new browser::BrowserPage(m_profile, window);
    window->setPage(adopted);
    m_browser->adoptPage(adopted);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(load(adopted, m_server.url("/other")));
    // The first right-click on the new window's page, right after its load, opens the menu.
    QMenu *menu = rightClick(QPoint(50, 50), window);
    QVERIFY(menu);
    // The whole list is compared, so a separator or any other tool row would fail here too.
    QCOMPARE(toolRows(menu), QStringList{u"Show DevTools"_s});
    // The caption is the same as in the main page's menu, but the command is another one: it opens
    // a separate window instead of the panel.
    QVERIFY(choose(menu, tools::Command::ShowWindowDevTools));
    QWidget *devTools = nullptr;
    // The lambda searches again at each try, as the window appears some time after the click.
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == u"DevTools"_s) devTools = w;
        return devTools != nullptr;
    }());
    QVERIFY(devTools->isWindow());
    QVERIFY(!m_tools->panel()->isOpen());
    devTools->close();
    // Takes the adopted page, its child, with it; the shared browser goes on to serve the next
    // test.
    delete window;
}

void TestBrowserTools::toolMenuItems()
{
    // Read without showing the menu, which is enough for the fixed rows.
    QMenu *menu = m_tools->toolMenu()->menu();
    QStringList rows, disabled;
    for (QAction *a : menu->actions()) {
        rows << (a->isSeparator() ? u"-"_s : a->text());
        if (!a->isSeparator() && !a->isEnabled()) disabled << a->objectName();
    }
    // The first caption is set at each showing (below).
    QCOMPARE(rows.mid(1).join(u'|'),
             u"-|Open file with a FILE URL...|Open file with a DATA URL...|Save as MHTML...|-|Print|"
             "Print to PDF file...|-|Zoom|-|Preferences...|Resolve host...|Download image...|Simulate keyboard presses|"
             "Accept language...|Flush cookies|Find text...|Clear cache|Clear all storage for current URL|"
             "Take screenshot|User agent...|Allow downloads|Toggle audio|-|Memory info...|Runtime info..."_s);
    QStringList zoom;
    // A disabled entry would read "Inc zoom (off)" and fail the comparison below.
    for (QAction *a : menu->findChild<QMenu *>(u"zoomMenu"_s)->actions())
        zoom << a->text() + (a->isEnabled() ? u""_s : u" (off)"_s);
    QCOMPARE(zoom, (QStringList{u"Inc zoom"_s, u"Dec zoom"_s, u"Reset zoom"_s}));
    // Every item does something now.
    QCOMPARE(disabled, QStringList{});
    // The caption and the check follow the state each time the menu shows.
    QAction *devTools = menu->findChild<QAction *>(u"toggleDevToolsItem"_s);
    QAction *downloads = menu->findChild<QAction *>(u"allowDownloadsItem"_s);
    // Two passes with opposite states, first closed with downloads allowed, then open with
    // downloads off, so a caption or tick that never changes fails in one of them.
    for (bool open : {false, true}) {
        if (open) m_tools->panel()->open();
        m_downloadsAllowed = !open;
        m_tools->toolMenu()->popup(m_configButton);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(devTools->text(), open ? u"Hide DevTools"_s : u"Show DevTools"_s);
        QCOMPARE(downloads->isChecked(), !open);
        menu->close();
    }
    // "DevTools" closes an open panel and opens a closed one; "Allow downloads" switches them.
    devTools->trigger();
    QVERIFY(!m_tools->panel()->isOpen());
    devTools->trigger();
    QVERIFY(m_tools->panel()->isOpen());
    // Set afresh because the loop left it false; the trigger then has to turn it off through
    // toggleDownloads.
    m_downloadsAllowed = true;
    downloads->trigger();
    QVERIFY(!m_downloadsAllowed);
}

VELMORA_WEBENGINE_TEST_MAIN(TestBrowserTools)
#include "tst_browser_tools.moc"
