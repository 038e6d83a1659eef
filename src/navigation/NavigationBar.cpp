/*
 * Builds a bar of three panels side by side and turns its button clicks into signals. Once
 * follow() has joined it to a LoadStatus, those signals drive the page, and the page's own signals
 * come back to set the enabled buttons, the address text and the full-screen state. The bar loads
 * nothing itself: a click changes the display only when the LoadStatus reports back. The window
 * state saved on entering full screen is what leaving it restores.
 */
#include "navigation/NavigationBar.h"

#include "navigation/LoadStatus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

namespace navigation {

namespace {

// Addresses to try the browser with that work here: the bundled demo's pages (relative to its home)
// and the engine's own.
const char *const DemoPages[] = {"", "operator/live", "frames", "title", "_showfile.php?file=fatura-1042.pdf"};
const char *const EnginePages[] = {
    "chrome://qt",
    "chrome://gpu",
    "chrome://sandbox",
    "chrome://media-internals",
    "chrome://webrtc-internals",
    "chrome://accessibility",
    "chrome://process-internals",
    "chrome://dino",
};

// The button is placed by fixed geometry, as its panel has no layout. The panel must be wide
// enough for x + 25: Stop at 101 ends at 126 of 133, Tools at 40 ends at 65 of 73.
QPushButton *navButton(QWidget *parent, const QString &glyph, const QString &tip, int x)
{
    auto *b = new QPushButton(glyph, parent);
    b->setGeometry(x, 8, 25, 25);
    b->setToolTip(tip);
    // Named by what it does: a screen reader would read the symbol's name.
    b->setAccessibleName(tip);
    // A click leaves the keyboard focus where it was, for instance in the address box.
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setPixelSize(17);
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

NavigationBar::NavigationBar(const QUrl &demoAddress, QWidget *parent) : QWidget(parent)
{
    // Room for a 25-pixel button with 8 pixels above and below it: 8 + 25 + 8 = 41.
    setFixedHeight(41);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *NavButtonPnl = new QWidget(this);
    NavButtonPnl->setFixedWidth(133);
    // The symbols the original bar drew with a symbol font, as Unicode characters.
    m_backButton = navButton(NavButtonPnl, QStringLiteral("◀"), QStringLiteral("Back"), 8);
    m_forwardButton = navButton(NavButtonPnl, QStringLiteral("▶"), QStringLiteral("Forward"), 39);
    m_reloadButton = navButton(NavButtonPnl, QStringLiteral("↻"), QStringLiteral("Reload"), 70);
    m_stopButton = navButton(NavButtonPnl, QStringLiteral("✕"), QStringLiteral("Stop"), 101);
    layout->addWidget(NavButtonPnl);

    auto *URLEditPnl = new QWidget(this);
    auto *urlLayout = new QVBoxLayout(URLEditPnl);
    urlLayout->setContentsMargins(0, 9, 0, 8);
    m_addressBox = new QComboBox(URLEditPnl);
    m_addressBox->setEditable(true);
    m_addressBox->setAccessibleName(QStringLiteral("Address"));
    // Text confirmed with Enter is not added to the list; entries come from this constructor and
    // showAddress() only.
    m_addressBox->setInsertPolicy(QComboBox::NoInsert);
    // Relative pages replace what follows the last slash of the home's path: "frames" becomes
    // /app/frames for a home at /app/, but /frames for one at /app.
    if (demoAddress.isValid())
        for (const char *page : DemoPages)
            m_addressBox->addItem(demoAddress.resolved(QUrl(QString::fromLatin1(page))).toString());
    // Added even without a demo address, so the list has a first entry to select below.
    for (const char *address : EnginePages)
        m_addressBox->addItem(QString::fromLatin1(address));
    m_addressBox->setCurrentIndex(0);
    urlLayout->addWidget(m_addressBox);
    // The stretch of 1 gives the address panel all the width that the two fixed panels leave.
    layout->addWidget(URLEditPnl, 1);

    auto *ConfigPnl = new QWidget(this);
    ConfigPnl->setFixedWidth(73);
    m_goButton = navButton(ConfigPnl, QStringLiteral("►"), QStringLiteral("Go"), 8);
    m_toolsButton = navButton(ConfigPnl, QStringLiteral("≡"), QStringLiteral("Tools"), 40);
    layout->addWidget(ConfigPnl);

    connect(m_backButton, &QPushButton::clicked, this, &NavigationBar::backRequested);
    connect(m_forwardButton, &QPushButton::clicked, this, &NavigationBar::forwardRequested);
    connect(m_reloadButton, &QPushButton::clicked, this, &NavigationBar::reloadRequested);
    connect(m_stopButton, &QPushButton::clicked, this, &NavigationBar::stopRequested);
    // Blank input ends here, which keeps addressEntered's promise of a non-empty address.
    connect(m_goButton, &QPushButton::clicked, this, [this] {
        const QString address = addressText().trimmed();
        if (!address.isEmpty()) Q_EMIT addressEntered(address);
    });
    connect(m_toolsButton, &QPushButton::clicked, this, [this] { Q_EMIT toolsRequested(m_toolsButton); });
}

// Call this once per status: a second call would double the connections, and one click on Back
// would then go back twice. Nothing is read from status here, so the bar shows its state only from
// the next signal on.
void NavigationBar::follow(LoadStatus *status)
{
    connect(this, &NavigationBar::backRequested, status, &LoadStatus::goBack);
    connect(this, &NavigationBar::forwardRequested, status, &LoadStatus::goForward);
    connect(this, &NavigationBar::reloadRequested, status, &LoadStatus::reload);
    connect(this, &NavigationBar::stopRequested, status, &LoadStatus::stop);
    connect(this, &NavigationBar::addressEntered, status, &LoadStatus::load);
    connect(status, &LoadStatus::navigationStateChanged, this, &NavigationBar::setNavigationState);
    connect(status, &LoadStatus::addressChanged, this, &NavigationBar::showAddress);
    connect(status, &LoadStatus::fullScreenChanged, this, &NavigationBar::setWindowFullScreen);
}

QPushButton *NavigationBar::button(Button which) const
{
    switch (which) {
    case Button::Back:
        return m_backButton;
    case Button::Forward:
        return m_forwardButton;
    case Button::Reload:
        return m_reloadButton;
    case Button::Stop:
        return m_stopButton;
    case Button::Go:
        return m_goButton;
    case Button::Tools:
        return m_toolsButton;
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new Button is not handled above.
    return nullptr;
}

QString NavigationBar::addressText() const
{
    return m_addressBox->currentText();
}

// Reload and Stop exclude each other: exactly one of them is enabled after each call.
void NavigationBar::setNavigationState(bool canGoBack, bool canGoForward, bool loading)
{
    m_backButton->setEnabled(canGoBack);
    m_forwardButton->setEnabled(canGoForward);
    m_reloadButton->setEnabled(!loading);
    m_stopButton->setEnabled(loading);
}

void NavigationBar::showAddress(const QString &url)
{
    // MatchFixedString ignores case, so an address that differs from an entry only in case adds no
    // second one.
    if (m_addressBox->findText(url, Qt::MatchFixedString) < 0) m_addressBox->addItem(url);
    // In an editable box this sets the text alone, replacing anything half typed, and leaves the
    // selected index as it was.
    m_addressBox->setCurrentText(url);
}

// Does nothing unless the bar sits in a QMainWindow. A repeated call with on keeps the state saved
// first. Minimised is masked out so that leaving does not minimise the window, and the active flag
// is taken from the moment of leaving: a window maximised before comes back maximised, and active
// only if it is so then.
void NavigationBar::setWindowFullScreen(bool on)
{
    auto *w = qobject_cast<QMainWindow *>(window());
    if (!w) return;
    if (on) {
        // The window manager may drop the other states while the window is full screen (openbox takes the
        // maximised one away), and Qt follows what it reports: the state to come back to is kept here.
        if (!w->isFullScreen()) m_stateBeforeFullScreen = w->windowState() & ~(Qt::WindowActive | Qt::WindowMinimized);
        hide();
        w->statusBar()->hide();
        w->showFullScreen();
    } else {
        // showNormal() would leave a maximised window at its unmaximised size.
        if (w->isFullScreen()) w->setWindowState(m_stateBeforeFullScreen | (w->windowState() & Qt::WindowActive));
        // After the first full-screen episode the window has both bars.
        show();
        // Both bars are shown even when the window had already left full screen by other means.
        w->statusBar()->show();
    }
}

} // namespace navigation
