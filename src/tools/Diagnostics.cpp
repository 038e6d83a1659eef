/*
 * Runs a set of small tools on the main page: user agent and language overrides, host lookup,
 * version and memory boxes, image download, simulated typing and opening local files. The ask
 * methods show a dialog that does not block, and its answer goes on to the method that does the
 * work. Work in the engine goes out as DevTools commands whose replies come later, so the
 * callbacks test m_page again where the page may have gone. attach() has to come first for the
 * methods that use m_page; the user agent is kept in m_userAgent because it must be sent again as
 * the page navigates.
 */
#include "tools/Diagnostics.h"

#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/FrameTree.h"
#include "platform/Locale.h"
#include "platform/ProcessMemory.h"
#include "tools/DevToolsResults.h"
#include "tools/SaveFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostInfo>
#include <QImage>
#include <QInputDialog>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace tools {
namespace {

// Warnings are shown by default; the qCInfo() messages below appear only when the category's info
// level is turned on.
Q_LOGGING_CATEGORY(lcDiagnostics, "velmora.diagnostics", QtWarningMsg)

// The engine's network errors for the resolver's outcomes.
constexpr int ErrNameNotResolved = -105;
constexpr int ErrNameResolutionFailed = -137;
constexpr int ErrInvalidUrl = -300;

// An image larger than this is not kept in memory.
constexpr qsizetype MaxImageBytes = 256 * 1024 * 1024;

QString str(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

Diagnostics::Diagnostics(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void Diagnostics::attach(QWebEnginePage *page)
{
    m_page = page;
    // A null page leaves m_page empty, which makes the methods that need a page return without
    // doing anything.
    if (!page) return;
    // The engine forgets the override when it replaces the page's protocol target on a navigation.
    connect(page, &QWebEnginePage::loadStarted, this, &Diagnostics::reapplyUserAgent);
    connect(page, &QWebEnginePage::urlChanged, this, &Diagnostics::reapplyUserAgent);
    connect(page, &QWebEnginePage::loadFinished, this, &Diagnostics::reapplyUserAgent);
    if (QWidget *view = browser::Browser::viewOf(page)) {
        // The filter on the view itself is what reports children made later, through ChildAdded;
        // the loop after it covers those that exist already.
        view->installEventFilter(this);
        // The widget that takes the page's input is made (and remade) inside the view.
        for (QObject *child : view->children())
            if (child->isWidgetType()) child->installEventFilter(this);
    }
}

// Watches only: each event is passed on, so the page still gets its mouse moves.
bool Diagnostics::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // The filter also sits on the view's children, so the test of watched limits this to
        // direct children of the current page's view. The child may still be under construction
        // here, which is why it is tested with isWidgetType() and not by its class.
        if (child->isWidgetType() && m_page && watched == browser::Browser::viewOf(m_page))
            child->installEventFilter(this);
    } else if (event->type() == QEvent::MouseMove && browser::Browser::isPageInputWidget(watched)) {
        // Both callbacks are optional. Once closing() says that the window is closing, the panels
        // are left alone.
        if (m_host.setPanel && !(m_host.closing && m_host.closing())) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_host.setPanel(2, mouseXText(p.x()));
            m_host.setPanel(3, mouseYText(p.y()));
        }
    }
    return QObject::eventFilter(watched, event);
}

QString Diagnostics::mouseXText(int x)
{
    // The cast keeps the low 16 bits, so a position left of the widget, as during a drag, does not
    // show as negative: -1 gives "x : 65535".
    return QStringLiteral("x : ") + QString::number(quint16(x));
}

QString Diagnostics::mouseYText(int y)
{
    return QStringLiteral("y : ") + QString::number(quint16(y));
}

// Returns at once; done runs later, exactly once per finished dialog, with false when it was
// cancelled. It must therefore hold its values by copy, not by reference to the caller's locals.
// With this as the context, done is not called after this object is gone.
void Diagnostics::ask(const QString &title, const QString &label, const QString &text,
                      std::function<void(bool, const QString &)> done)
{
    auto *dialog = new QInputDialog(m_host.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("inputBox"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextValue(text);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this,
            [dialog, done](int result) { done(result == QDialog::Accepted, dialog->textValue()); });
    dialog->open();
}

// User agent

void Diagnostics::askUserAgent()
{
    const QString standard = DevToolsResults::defaultUserAgent();
    // The box offers the standard text, not an override that is in force. An empty or unchanged
    // answer sends nothing and leaves such an override as it is.
    ask(QStringLiteral("VelmoraAlarm demo"), QStringLiteral("Set new user agent string"), standard,
        [this, standard](bool accepted, const QString &answer) {
            if (accepted && !answer.isEmpty() && answer != standard) setUserAgent(answer);
        });
}

void Diagnostics::setUserAgent(const QString &userAgent)
{
    if (userAgent.isEmpty()) return;
    // Stored before it is sent, so that reapplyUserAgent() repeats this text on the following
    // navigations even if this command fails.
    m_userAgent = userAgent;
    m_host.results->execute(QStringLiteral("Emulation.setUserAgentOverride"),
                            {{QStringLiteral("userAgent"), userAgent}});
}

void Diagnostics::reapplyUserAgent()
{
    // Without an override this returns at once, so the page's load signals cost nothing until
    // setUserAgent() has been called.
    if (m_userAgent.isEmpty() || !m_page) return;
    m_host.channel->execute(m_page, QStringLiteral("Emulation.setUserAgentOverride"),
                            {{QStringLiteral("userAgent"), m_userAgent}}, this, [](const browser::DevToolsReply &) {});
}

// Accept-language

QString Diagnostics::currentAcceptLanguage() const
{
    const QString list = m_host.profile ? m_host.profile->httpAcceptLanguage() : QString();
    if (!list.isEmpty()) return list;
    // As the program sets it at start.
    return platform::userLocaleName();
}

void Diagnostics::askAcceptLanguage()
{
    // Read once before the box opens: the same text is shown and, on cancel, written back. An
    // accepted empty answer is set as it is, and the next box then shows the locale's name again.
    const QString current = currentAcceptLanguage();
    ask(QStringLiteral("Language"), QStringLiteral("Accept language list"), current,
        [this, current](bool accepted, const QString &answer) {
            // A cancelled box keeps the list it showed, which then is the profile's own.
            if (m_host.profile) m_host.profile->setHttpAcceptLanguage(accepted ? answer : current);
        });
}

// Host resolution

void Diagnostics::askResolveHost()
{
    ask(QStringLiteral("Resolve host"), QStringLiteral("URL :"), QStringLiteral("https://www.example.com"),
        [this](bool accepted, const QString &answer) {
            if (accepted && !answer.trimmed().isEmpty()) resolveHost(answer.trimmed());
        });
}

void Diagnostics::resolveHost(const QString &address)
{
    // fromUserInput() also takes an address without a scheme: "example.com/a" gives the host
    // "example.com". What is looked up is the host alone, without port or path.
    const QString host = QUrl::fromUserInput(address).host();
    // Nothing to look up, so the box comes at once with the code -300 and no request is made.
    if (host.isEmpty()) {
        showBox(QMessageBox::NoIcon, resolvedText(ErrInvalidUrl, {}));
        return;
    }
    // The system's resolver, as the engine's own is not reachable from here.
    QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        int error = 0;
        switch (info.error()) {
        case QHostInfo::NoError:
            // A lookup can succeed and still bring no address; that is shown as a name not
            // resolved, rather than as an empty list.
            error = info.addresses().isEmpty() ? ErrNameNotResolved : 0;
            break;
        case QHostInfo::HostNotFound:
            error = ErrNameNotResolved;
            break;
        case QHostInfo::UnknownError:
            error = ErrNameResolutionFailed;
            break;
        }
        QStringList addresses;
        for (const QHostAddress &a : info.addresses())
            addresses << a.toString();
        showBox(QMessageBox::NoIcon, resolvedText(error, addresses));
    });
}

// Joins the entries as one line of comma-separated text. An entry with a space, comma or quote is
// put in quotes and its own quotes are doubled: the entries a, b c and d"e become a,"b c","d""e".
// Plain IP addresses pass unchanged.
QString Diagnostics::commaText(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries) {
        const bool quote = e.contains(u' ') || e.contains(u',') || e.contains(u'"');
        out << (quote ? u'"' + QString(e).replace(u'"', QStringLiteral("\"\"")) + u'"' : e);
    }
    return out.join(u',');
}

QString Diagnostics::resolvedText(int error, const QStringList &addresses)
{
    // An error takes precedence: the addresses are then not shown, even if there are any.
    if (error != 0)
        return QStringLiteral("There was a problem resolving the host.\r\nError code : ") + QString::number(error);
    return QStringLiteral("Resolved IPs : ") + commaText(addresses);
}

// Runtime and memory information

QString Diagnostics::runtimeInformationText()
{
    return QStringLiteral("Qt WebEngine : \n") + str(qWebEngineVersion()) + QStringLiteral("\n\nChromium : \n") +
           str(qWebEngineChromiumVersion()) + QStringLiteral("\n\nChromium security patches : \n") +
           str(qWebEngineChromiumSecurityPatchVersion());
}

void Diagnostics::showRuntimeInformation()
{
    showBox(QMessageBox::NoIcon, runtimeInformationText());
}

QString Diagnostics::memoryInformationText(quint64 usedBytes, quint64 totalBytes, quint64 availableBytes, int load)
{
    // The shift divides by 1048576 and drops the rest, so 3145727 bytes, one short of 3 Mb, show
    // as "2 Mb".
    const auto mb = [](quint64 bytes) -> QString { return QString::number(bytes >> 20) + QStringLiteral(" Mb"); };
    return QStringLiteral("Total memory used by this application : ") + mb(usedBytes) +
           QStringLiteral("\nTotal system memory : ") + mb(totalBytes) +
           QStringLiteral("\nAvailable physical memory : ") + mb(availableBytes) + QStringLiteral("\nMemory load : ") +
           QString::number(load) + QStringLiteral(" %");
}

void Diagnostics::showMemoryInformation()
{
    // Read once, so that the total, the available memory and the load in the text come from the
    // same moment.
    const platform::ProcessMemory::System system = platform::ProcessMemory::system();
    showBox(QMessageBox::Information,
            memoryInformationText(platform::ProcessMemory::usedBytes(), system.totalBytes, system.availableBytes,
                                  platform::ProcessMemory::loadPercent(system)));
}

void Diagnostics::showBox(int icon, const QString &text)
{
    auto *box =
        new QMessageBox(QMessageBox::Icon(icon), DevToolsResults::title(), text, QMessageBox::Ok, m_host.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("diagnosticsBox"));
    box->open();
    // Moved after open(), when the box has its size. Taking the box's own centre from the screen's
    // puts the middle of one on the other: a 400 by 200 box in a free area of 1920 by 1080 at
    // (0,0) goes to (760,440).
    if (const QScreen *screen = box->screen()) box->move(screen->availableGeometry().center() - box->rect().center());
}

// Image download

void Diagnostics::askDownloadImage()
{
    ask(QStringLiteral("Download Image"), QStringLiteral("URL:"),
        QStringLiteral("https://www.example.com/images/logo.png"), [this](bool accepted, const QString &answer) {
            if (accepted && !answer.trimmed().isEmpty()) downloadImage(QUrl::fromUserInput(answer.trimmed()));
        });
}

QString Diagnostics::proposedFileName(const QUrl &url)
{
    // Only the path counts, so a query does not get into the name, and %20 becomes a space.
    // "/images/logo.png" gives "logo.png", a path that ends in "/" gives an empty name, and
    // without any "/" the search returns -1 and the whole path is kept.
    const QString path = url.path(QUrl::FullyDecoded);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The first of several steps, each started by the reply to the one before: the frame tree gives
// the main frame, the engine loads the resource for that frame and returns a stream,
// readImageStream() collects it and imageDownloaded() converts and saves it. A failure on the way
// ends the chain with a log entry and no box.
void Diagnostics::downloadImage(const QUrl &url)
{
    if (!m_page || !url.isValid()) return;
    const QString name = proposedFileName(url);
    // Through the page's own network context: its cookies, its proxy and the real status code.
    browser::readFrameTree(m_host.channel, m_page, this, [this, url, name](const browser::FrameTree &tree) {
        const QString frameId = tree.mainFrameId();
        // The page may have gone while the tree was read, so m_page is tested again before it is
        // used.
        if (!tree.ok || frameId.isEmpty() || !m_page) {
            qCWarning(lcDiagnostics) << "No frame for the image download:" << tree.errorMessage;
            return;
        }
        const QJsonObject params{
            {QStringLiteral("frameId"), frameId},
            {QStringLiteral("url"), QString::fromUtf8(url.toEncoded())},
            {QStringLiteral("options"),
             QJsonObject{{QStringLiteral("disableCache"), false}, {QStringLiteral("includeCredentials"), true}}}};
        m_host.channel->execute(m_page, QStringLiteral("Network.loadNetworkResource"), params, this,
                                [this, url, name](const browser::DevToolsReply &reply) {
                                    const QJsonObject resource =
                                        reply.result.value(QStringLiteral("resource")).toObject();
                                    const QString stream = resource.value(QStringLiteral("stream")).toString();
                                    const int status = resource.value(QStringLiteral("httpStatusCode")).toInt();
                                    // success alone is not enough, as a server's error page can
                                    // load successfully too; only status 200 with a stream goes
                                    // on.
                                    if (!reply.ok || !resource.value(QStringLiteral("success")).toBool() ||
                                        status != 200 || stream.isEmpty()) {
                                        qCInfo(lcDiagnostics)
                                            << "Image not downloaded:" << url.toDisplayString() << "status" << status
                                            << resource.value(QStringLiteral("netErrorName")).toString()
                                            << reply.errorMessage;
                                        // A refused answer, such as a 404 with a body, can still
                                        // come with an open stream. The engine keeps it until it
                                        // is closed, so it is closed here, where no reading
                                        // follows.
                                        if (!stream.isEmpty())
                                            m_host.channel->execute(m_page, QStringLiteral("IO.close"),
                                                                    {{QStringLiteral("handle"), stream}}, this,
                                                                    [](const browser::DevToolsReply &) {});
                                        return;
                                    }
                                    readImageStream(stream, {}, name);
                                });
    });
}

// Reads one piece of at most 1 MiB and calls itself from the reply until the end of the stream, so
// a 2.5 MiB image takes at least three rounds. Each call starts from a reply, so the rounds do not
// pile up on the stack. data holds the bytes so far and the first call passes it empty.
void Diagnostics::readImageStream(const QString &handle, QByteArray data, const QString &name)
{
    if (!m_page) return;
    m_host.channel->execute(
        m_page, QStringLiteral("IO.read"), {{QStringLiteral("handle"), handle}, {QStringLiteral("size"), 1 << 20}},
        this, [this, handle, data, name](const browser::DevToolsReply &reply) mutable {
            const QString chunk = reply.result.value(QStringLiteral("data")).toString();
            bool ok = reply.ok;
            if (ok && reply.result.value(QStringLiteral("base64Encoded")).toBool()) {
                // Strict decoding: one bad character makes the piece fail and ends the download,
                // where a lenient decoder would skip it and leave a damaged image.
                const auto decoded =
                    QByteArray::fromBase64Encoding(chunk.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                ok = bool(decoded);
                if (ok) data += *decoded;
            } else if (ok) {
                data += chunk.toUtf8();
            }
            // Tested after each piece, so the buffer can pass the limit by no more than the last
            // piece before reading stops. Exactly MaxImageBytes is still accepted.
            ok = ok && data.size() <= MaxImageBytes;
            const bool eof = reply.result.value(QStringLiteral("eof")).toBool();
            if (!ok || eof) {
                // The stream is closed on success and on failure alike, and before the image is
                // handled, as saving it may wait for the user.
                m_host.channel->execute(m_page, QStringLiteral("IO.close"), {{QStringLiteral("handle"), handle}}, this,
                                        [](const browser::DevToolsReply &) {});
                if (ok)
                    imageDownloaded(data, name);
                else
                    qCWarning(lcDiagnostics) << "The image could not be read:" << reply.errorMessage;
                return;
            }
            // The lambda is mutable so that its copy of data can grow and then be moved on to the
            // next round.
            readImageStream(handle, std::move(data), name);
        });
}

void Diagnostics::imageDownloaded(const QByteArray &bytes, const QString &name)
{
    QImage image;
    // The format is found from the bytes, not from the name or the server's type, so an HTML page
    // sent with status 200 ends here.
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull()) {
        qCInfo(lcDiagnostics) << "The download is not an image";
        return;
    }
    QByteArray png;
    // The image is always encoded anew as PNG, in memory, so the save dialog opens only when there
    // is something to write.
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) {
        qCWarning(lcDiagnostics) << "The image could not be converted to PNG";
        return;
    }
    saveWithDialog(m_host.window, png, QStringLiteral("PNG files (*.png)"), QStringLiteral("png"), name, this,
                   [](bool saved) {
                       if (!saved) qCWarning(lcDiagnostics) << "The image could not be saved";
                   });
}

// Simulated typing

void Diagnostics::simulateKeyPresses()
{
    auto *view = qobject_cast<QWebEngineView *>(m_host.browser ? m_host.browser->view() : nullptr);
    if (!view) return;
    // The view hands its keyboard focus to an inner widget, so the events go there; the view
    // itself is the fallback when it has no such proxy.
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    for (const QChar c : QStringLiteral("QWERTY")) {
        // For capital letters Qt's key code equals the character's code, so one value serves both:
        // Q is 0x51, as is Qt::Key_Q. sendEvent() delivers before it returns, which is why the
        // events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

// Local files

QFileDialog *Diagnostics::openDialog(const QStringList &filters, const QString &selectedFilter)
{
    // One dialog, made at the first use, serves both openFileUrl() and openDataUrl().
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(m_host.window);
        m_openDialog->setObjectName(QStringLiteral("openDialog"));
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    // Each caller connects its own handler after this call. Without the disconnect the earlier
    // ones would stay, and a file picked for a data address would also be loaded by its file
    // address.
    disconnect(m_openDialog, &QFileDialog::fileSelected, this, nullptr);
    m_openDialog->setNameFilters(filters);
    // m_dataFilter names no filter of the list before the first choice; the test then leaves the
    // dialog's own selection alone.
    if (filters.contains(selectedFilter)) m_openDialog->selectNameFilter(selectedFilter);
    return m_openDialog;
}

void Diagnostics::openFileUrl()
{
    QFileDialog *dialog = openDialog({anyFileFilter()}, {});
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        if (!file.isEmpty() && m_host.browser) m_host.browser->load(QUrl::fromLocalFile(file));
    });
    dialog->open();
}

void Diagnostics::openDataUrl()
{
    QFileDialog *dialog = openDialog({htmlFilter(), pdfFilter()}, m_dataFilter);
    connect(dialog, &QFileDialog::fileSelected, this, [this, dialog](const QString &file) {
        // Kept for the next opening, and it decides the type: every choice other than the PDF
        // filter is loaded as HTML, whatever the file's name or content.
        m_dataFilter = dialog->selectedNameFilter();
        if (!file.isEmpty()) loadAsDataUrl(file, m_dataFilter != pdfFilter());
    });
    dialog->open();
}

void Diagnostics::loadAsDataUrl(const QString &path, bool html)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDiagnostics) << "Cannot read" << path << ":" << file.errorString();
        return;
    }
    const QByteArray url = dataUrl(file.readAll(), html ? "text/html" : "application/pdf", "utf-8");
    // An empty file has no data address, so the page stays as it is.
    if (url.isEmpty()) return;
    // The limit applies to the encoded address, not to the file: base64 turns 3 bytes into 4
    // characters, and percent-encoding then makes three of each "+", "/" and "=".
    if (url.size() > maxUrlLength) {
        // The engine would refuse the address and show nothing.
        qCWarning(lcDiagnostics) << path << "is too large for a data address:" << url.size() << "characters, at most"
                                 << maxUrlLength;
        return;
    }
    if (m_host.browser) m_host.browser->load(QUrl::fromEncoded(url, QUrl::StrictMode));
}

QByteArray Diagnostics::dataUrl(const QByteArray &content, const QByteArray &mime, const QByteArray &charset)
{
    if (content.isEmpty()) return {};
    // Base64's "+", "/" and "=" are percent-encoded so that they have no meaning of their own in
    // the address. "Hi" is SGk= in base64 and, as HTML, becomes
    // data:text/html;charset=utf-8;base64,SGk%3D.
    return "data:" + mime + ";charset=" + charset + ";base64," + content.toBase64().toPercentEncoding("!~*'()");
}

} // namespace tools
