/*
 * A child browser window that takes over one new-window request, shows its page and saves that
 * page's downloads into the documents folder. It starts without a page; CreateClientHandler gives
 * it one, once, and hooks up the page's signals. Closing takes two passes: the first hides the
 * window and lets the page go, the second, posted when the page is destroyed, lets the window go
 * too. FClosing and FCanClose carry that sequence, and Chromium1 turns null when the page is gone.
 * The window title is shared by the page's title and the download messages, so the latest one
 * shows.
 */
#include "popups/TK_NewBlank.h"

#include "browser/BrowserPage.h"
#include "popups/DownloadFiles.h"
#include "popups/TPopupRouter.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
// Room for the 25 pixel buttons with 8 pixels above and below: 8 + 25 + 8 = 41.
constexpr int NavBarHeight = 41;
constexpr int MinimumSide = 100;
} // namespace

TK_NewBlank::TK_NewBlank(TPopupRouter *router, QWebEngineProfile *profile, QWidget *owner)
    : QWidget(owner, Qt::Window), m_router(router), m_profile(profile)
{
    setObjectName(QStringLiteral("K_NewBlank"));
    setWindowTitle(QStringLiteral("Browser"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    NavControlPnl = new QWidget(this);
    NavControlPnl->setFixedHeight(NavBarHeight);
    auto *NavButtonPnl = new QWidget(NavControlPnl);
    NavButtonPnl->setFixedWidth(105);
    // The x positions used below leave 6 pixels between buttons: 8 + 25 + 6 = 39, and 39 + 25 + 6
    // = 70.
    const auto makeButton = [NavButtonPnl, this](QStyle::StandardPixmap icon, int x) {
        auto *button = new QPushButton(style()->standardIcon(icon), QString(), NavButtonPnl);
        button->setGeometry(x, 8, 25, 25);
        return button;
    };
    BackBtn = makeButton(QStyle::SP_ArrowBack, 8);
    ForwardBtn = makeButton(QStyle::SP_ArrowForward, 39);
    ReloadBtn = makeButton(QStyle::SP_BrowserReload, 70);
    auto *URLEditPnl = new QWidget(NavControlPnl);
    UrlButton = new QPushButton(URLEditPnl);
    auto *urlLayout = new QHBoxLayout(URLEditPnl);
    urlLayout->setContentsMargins(0, 8, 8, 8);
    urlLayout->addWidget(UrlButton);
    auto *navLayout = new QHBoxLayout(NavControlPnl);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(0);
    navLayout->addWidget(NavButtonPnl);
    navLayout->addWidget(URLEditPnl, 1);
    // Shown again by CreateClientHandler only when it is given a size; other pop-ups stay without
    // the bar.
    NavControlPnl->hide();

    CEFWindowParent1 = new QWebEngineView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(NavControlPnl);
    layout->addWidget(CEFWindowParent1, 1);
    resize(352, 256);

    connect(BackBtn, &QPushButton::clicked, this, &TK_NewBlank::BackBtnClick);
    connect(ForwardBtn, &QPushButton::clicked, this, &TK_NewBlank::ForwardBtnClick);
    connect(ReloadBtn, &QPushButton::clicked, this, &TK_NewBlank::ReloadBtnClick);
    connect(UrlButton, &QPushButton::clicked, this, &TK_NewBlank::UrlButtonClick);
    // The profile announces the downloads of all its pages, so the handler has to pick out those
    // of this window's page.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &TK_NewBlank::Chromium1BeforeDownload);
}

// A window destroyed without the closing sequence still has its page. It is taken out of the view
// and deleted here, while the view still exists. The router hears only of windows that were given
// a page, and through the event loop, after this destructor has finished.
TK_NewBlank::~TK_NewBlank()
{
    if (Chromium1) {
        CEFWindowParent1->setPage(nullptr);
        delete Chromium1.data();
    }
    if (FClientInitialized && m_router)
        QMetaObject::invokeMethod(m_router.data(), &TPopupRouter::ChildDestroyedMsg, Qt::QueuedConnection);
}

// Walks up the parents from the object itself. It finds the window because CreateClientHandler
// makes the window the page's parent; a null page or one from elsewhere gives nullptr. TDownloads
// uses this to leave child windows' downloads alone.
TK_NewBlank *TK_NewBlank::ofPage(const QObject *page)
{
    for (const QObject *o = page; o; o = o->parent())
        if (auto *child = qobject_cast<TK_NewBlank *>(const_cast<QObject *>(o))) return child;
    return nullptr;
}

// Works once per window: a second call returns false and leaves the request untouched. AWidth and
// AHeight are the outer size, frame included; unless both are positive, the size stays as it is
// and the navigation bar stays hidden.
bool TK_NewBlank::CreateClientHandler(QWebEngineNewWindowRequest &request, int AWidth, int AHeight)
{
    if (FClientInitialized) return false;
    FClientInitialized = true;
    FPopupFeatures = request.requestedGeometry();
    setAttribute(Qt::WA_DeleteOnClose);

    Chromium1 = new browser::BrowserPage(m_profile, this);
    CEFWindowParent1->setPage(Chromium1);
    connect(Chromium1, &QWebEnginePage::newWindowRequested, this, &TK_NewBlank::Chromium1BeforePopup);
    connect(Chromium1, &QWebEnginePage::loadFinished, this, &TK_NewBlank::Chromium1LoadEnd);
    connect(Chromium1, &QWebEnginePage::titleChanged, this, &TK_NewBlank::Chromium1TitleChange);
    connect(Chromium1, &QWebEnginePage::windowCloseRequested, this, &TK_NewBlank::Chromium1Close);
    // Comes after the connections, so that no signal of the loading page is missed.
    request.openIn(Chromium1);

    if (AWidth > 0 && AHeight > 0) {
        // The frame is not known before the window manager has framed the window: start from the
        // main window's frame and correct once this window has its own.
        const QWidget *owner = parentWidget();
        const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize();
        m_outerSize = QSize(AWidth, AHeight);
        // An outer size of 800 x 600 with a frame of 10 x 38 leaves 790 x 562 for the contents.
        resize(m_outerSize - frame);
        NavControlPnl->show();
    }
    return true;
}

// Each requested side is applied on its own and raised to MinimumSide: a width of 50 becomes 100,
// while a width of 0 keeps the current one. An outer size given to CreateClientHandler is applied
// later, from the event loop, and then takes the place of these values.
void TK_NewBlank::ApplyPopupFeatures()
{
    // A requested position is not applied: the window is centred when it first shows.
    if (FPopupFeatures.width() > 0) resize(qMax(FPopupFeatures.width(), MinimumSide), height());
    if (FPopupFeatures.height() > 0) resize(width(), qMax(FPopupFeatures.height(), MinimumSide));
    CenterOnScreen();
    if (m_outerSize.isValid()) {
        // The window as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            const QSize frame = frameGeometry().size() - size();
            if (!frame.isEmpty()) {
                resize(m_outerSize - frame);
                CenterOnScreen();
            }
        });
    }
}

// Uses the owner's screen, so that the window appears on the same monitor as the main window.
// Until it is visible its own frame is unknown, and the owner's stands in.
void TK_NewBlank::CenterOnScreen()
{
    const QWidget *owner = parentWidget();
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen) return;
    const QSize frame = isVisible() ? frameGeometry().size() - size()
                                    : (owner ? owner->frameGeometry().size() - owner->size() : QSize());
    const QSize outer = size() + frame;
    const QRect area = screen->availableGeometry();
    // move() places the frame's corner, hence the outer size. In an area of 1920 x 1040 at 0, 0 an
    // outer size of 800 x 600 lands at 560, 220; adding the area's origin keeps this right on
    // other monitors.
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

// Only dialog requests go on to the router, which is asked for no particular size; without a
// router they stay unanswered as well.
void TK_NewBlank::Chromium1BeforePopup(QWebEngineNewWindowRequest &request)
{
    switch (request.destination()) {
    case QWebEngineNewWindowRequest::InNewDialog:
        if (m_router) m_router->CreateClientHandler(request, 0, 0);
        break;
    case QWebEngineNewWindowRequest::InNewTab:
    case QWebEngineNewWindowRequest::InNewBackgroundTab:
    case QWebEngineNewWindowRequest::InNewWindow:
        // Left unanswered: nothing opens.
        break;
    }
}

// The first pass normally ends in ignore(), with the window hidden while its page is being
// destroyed. The close posted by Chromium1BeforeClose then finds FCanClose set and is accepted,
// and WA_DeleteOnClose deletes the window. If the page has already gone, as after a close asked
// for by the page itself, one pass is enough.
void TK_NewBlank::closeEvent(QCloseEvent *event)
{
    if (!FClosing) {
        FClosing = true;
        hide();
        if (Chromium1)
            Chromium1Close();
        else
            FCanClose = true;
    }
    if (FCanClose)
        event->accept();
    else
        event->ignore();
}

void TK_NewBlank::Chromium1Close()
{
    // The page (the browser) goes first; the window follows from the event loop once it is gone.
    if (!Chromium1) return;
    CEFWindowParent1->setPage(nullptr);
    // Not a plain delete: this can run inside a signal of the page itself. Deletion waits for the
    // event loop, so connecting to destroyed on the next line is still in time.
    Chromium1->deleteLater();
    connect(Chromium1, &QObject::destroyed, this, &TK_NewBlank::Chromium1BeforeClose, Qt::QueuedConnection);
}

void TK_NewBlank::Chromium1BeforeClose()
{
    FCanClose = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Runs after failed loads too, as the signal's success flag is not taken. An empty address leaves
// the button's text alone.
void TK_NewBlank::Chromium1LoadEnd()
{
    if (Chromium1 && !Chromium1->url().isEmpty()) UrlButton->setText(Chromium1->url().toString());
}

void TK_NewBlank::Chromium1TitleChange(const QString &title)
{
    setWindowTitle(title);
}

// Copies the address as last shown on the button and confirms it ("Kopyalandı", copied) in a tool
// tip for one second.
void TK_NewBlank::UrlButtonClick()
{
    QGuiApplication::clipboard()->setText(UrlButton->text());
    QToolTip::showText(UrlButton->mapToGlobal(UrlButton->rect().bottomLeft()),
                       QStringLiteral("<b>URL</b><br>Kopyalandı"), this, QRect(), 1000);
}

void TK_NewBlank::BackBtnClick()
{
    if (Chromium1) Chromium1->triggerAction(QWebEnginePage::Back);
}

void TK_NewBlank::ForwardBtnClick()
{
    if (Chromium1) Chromium1->triggerAction(QWebEnginePage::Forward);
}

void TK_NewBlank::ReloadBtnClick()
{
    if (Chromium1) Chromium1->triggerAction(QWebEnginePage::Reload);
}

// Asks nothing, unlike the main page's downloads: the file goes into the documents folder under a
// free name. Each refusal sets the title before it cancels, and returns before
// Chromium1DownloadUpdated is connected, so the cancelled state does not close the window and the
// reason stays readable.
void TK_NewBlank::Chromium1BeforeDownload(QWebEngineDownloadRequest *download)
{
    if (!Chromium1 || download->page() != Chromium1 ||
        download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    const QString folder = DownloadFiles::PathToMyDocuments();
    if (!folder.isEmpty()) QDir().mkpath(folder);
    const QString name = DownloadFiles::DownloadName(download, folder);
    setWindowTitle(name + QStringLiteral(" indiriliyor..."));
    const QString path = DownloadFiles::FreePath(DownloadFiles::TargetPath(folder, name));
    // Nothing is written anywhere but straight into the documents folder; the window stays open with
    // the reason.
    if (!QFileInfo(folder).isDir()) {
        setWindowTitle(name + QStringLiteral(" indirilemedi: Belgeler klasörü bulunamadı"));
        download->cancel();
        return;
    }
    if (!DownloadFiles::IsDirectlyIn(path, folder)) {
        setWindowTitle(name + QStringLiteral(" indirilemedi: dosya Belgeler klasörünün dışına yazılacaktı"));
        download->cancel();
        return;
    }
    // Folder and name have to be set before accept(); the engine ignores later changes. The
    // updates are connected before it too, so that no change of state is missed.
    download->setDownloadDirectory(QFileInfo(path).path());
    download->setDownloadFileName(QFileInfo(path).fileName());
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download] { Chromium1DownloadUpdated(download); });
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            [this, download] { Chromium1DownloadUpdated(download); });
    download->accept();
}

// Called for changes of state and of received bytes alike. Completion and cancellation can close
// the window; an interruption leaves it open with the engine's reason in the title.
void TK_NewBlank::Chromium1DownloadUpdated(QWebEngineDownloadRequest *download)
{
    const QString path = DownloadFiles::FullPath(download);
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        // Asked only on completion, when the whole file is on disk and its content can be
        // examined.
        if (DownloadFiles::IsExecutableContent(path)) {
            // Downloaded code is never run unasked: the file stays, its folder is shown, and the window
            // stays open so that the reason can be read.
            setWindowTitle(path + QStringLiteral(" indirildi; program içerdiği için açılmadı, klasörü açıldı"));
            DownloadFiles::ShellOpen(QFileInfo(path).path());
            return;
        }
        setWindowTitle(DownloadFiles::ProgressText(download));
        DownloadFiles::ShellOpen(path);
        // Starts the closing sequence. The page is only scheduled for deletion, so it outlives
        // this signal handler.
        close();
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        setWindowTitle(DownloadFiles::ProgressText(download));
        close();
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        setWindowTitle(path + QStringLiteral(" indirilemedi, yarıda kesildi: ") + download->interruptReasonString());
        break;
    case QWebEngineDownloadRequest::DownloadInProgress:
        setWindowTitle(DownloadFiles::ProgressText(download));
        break;
    case QWebEngineDownloadRequest::DownloadRequested:
        break;
    }
}
