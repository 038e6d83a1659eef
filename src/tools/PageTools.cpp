/*
 * Turns the commands of both menus into work on the main page and brings the answer back as
 * clipboard text, a window, a message box or a file. connectMenus binds the commands, and attach
 * supplies the page; with no page, the copy, zoom and PDF tools do nothing. Frame copies make a
 * round trip through the DevTools channel and end in callbacks, while the file tools ask for a
 * name first and do their work once it is chosen. Printing runs a nested event loop, so
 * m_rendering, m_closeAfterRendering, m_preview and m_printer must be changed together.
 * m_pdfTargets leads from a finished PDF back to the file the user chose.
 */
#include "tools/PageTools.h"

#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/FrameTree.h"
#include "tools/ColorScheme.h"
#include "tools/CookieFlush.h"
#include "tools/DevToolsResults.h"
#include "tools/FindWindow.h"
#include "tools/HeaderCapture.h"
#include "tools/PageMenu.h"
#include "tools/PreferencesFile.h"
#include "tools/SaveFile.h"
#include "tools/TextViewer.h"
#include "tools/ToolMenu.h"
#include "tools/ZoomLadder.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <utility>

namespace tools {

// The helpers are built from m_parts, not from the moved-from parameter, so m_parts must stay
// declared before m_headers and m_cookies.
PageTools::PageTools(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_headers(new HeaderCapture(m_parts.channel, this)),
      m_cookies(new CookieFlush(m_parts.profile, this))
{
}

// The preview is a child of the window, not of this object, while m_printer goes with the members
// after this body. Without the delete the dialog would be left with a dangling printer. If the
// dialog is already gone the QPointer is null and the delete does nothing.
PageTools::~PageTools()
{
    // The dialog goes before the printer it shows.
    delete m_preview.data();
}

void PageTools::connectMenus(PageMenu *pageMenu, ToolMenu *toolMenu)
{
    // The handlers hold a bare this, so the menus must not call them once this object is gone.
    const auto row = [this, pageMenu](PageMenu::Command id, void (PageTools::*tool)()) {
        pageMenu->setHandler(id, [this, tool] { (this->*tool)(); });
    };
    row(PageMenu::TakeSnapshot, &PageTools::takeSnapshot);
    row(PageMenu::NavigationEntries, &PageTools::showNavigationEntries);
    row(PageMenu::CopyText, &PageTools::askFrameAndCopyText);
    row(PageMenu::CopyHtml, &PageTools::copyHtml);
    row(PageMenu::CopyFrameIds, &PageTools::copyFrameIds);
    row(PageMenu::CopyFrameNames, &PageTools::copyFrameNames);
    row(PageMenu::SavePreferences, &PageTools::savePreferences);
    row(PageMenu::ShowHeaders, &PageTools::showHeaders);
    // The names are handed to the menu as keys, so they have to keep the menu's spelling, digits
    // included.
    const struct {
        const char *name;
        void (PageTools::*tool)();
    } items[] = {
        {"Print1", &PageTools::print},
        {"PrintinPDF1", &PageTools::printToPdf},
        {"Inczoom1", &PageTools::zoomIn},
        {"Deczoom1", &PageTools::zoomOut},
        {"Resetzoom1", &PageTools::resetZoom},
        {"Flushcookies1", &PageTools::flushCookies},
        {"FindText1", &PageTools::showFindWindow},
        {"Clearcache1", &PageTools::clearCache},
        {"ClearallstorageforcurrentURL1", &PageTools::clearStorageForAddress},
        {"Toggleaudio1", &PageTools::toggleAudio},
    };
    // The method pointer is copied into the handler because the table is a local that is gone when
    // the item is chosen.
    for (const auto &item : items)
        toolMenu->setHandler(QString::fromLatin1(item.name), [this, tool = item.tool] { (this->*tool)(); });
}

// Meant to be called once per page: the connections are not unique, so a second call with the same
// page would run print and onPdfFinished twice for one signal.
void PageTools::attach(QWebEnginePage *page)
{
    // Held in a QPointer, so it turns null by itself when the page is destroyed; this is what the
    // m_page checks below rely on.
    m_page = page;
    m_headers->attach(page);
    // The page's own window.print() takes the same way as the menu's item.
    connect(page, &QWebEnginePage::printRequested, this, &PageTools::print);
    // The signal reports the path the engine wrote to, and onPdfFinished uses it to find the job.
    connect(page, &QWebEnginePage::pdfPrintingFinished, this, &PageTools::onPdfFinished);
}

// Clipboard copies ----------------------------------------------------------------------------------------------------

void PageTools::copyHtml()
{
    if (!m_page) return;
    // The HTML arrives later. The callback captures nothing of this object, so it still works if
    // the tools are gone by then.
    m_page->toHtml([](const QString &html) { QGuiApplication::clipboard()->setText(html); });
}

void PageTools::askFrameAndCopyText()
{
    auto *box = new QInputDialog(m_parts.window);
    // Deletion on close is deferred to the event loop, so the finished handler below can still
    // read the box's text.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("FrameName"));
    box->setWindowTitle(QStringLiteral("Frame name"));
    box->setLabelText(QStringLiteral("Type the fame name or leave it blank to select the main frame :"));
    box->setTextValue(QString());
    // A cancelled box gives an empty name, that is the main frame.
    connect(box, &QInputDialog::finished, this,
            [this, box](int result) { copyText(result == QDialog::Accepted ? box->textValue() : QString()); });
    box->open();
}

void PageTools::copyText(const QString &frameName)
{
    // When the tree cannot be read or holds no frames, the clipboard keeps what it had.
    frames([this, frameName](const browser::FrameTree &tree) {
        if (!tree.ok || tree.frames.isEmpty()) return;
        // The main frame is the default, and an unknown name leaves it in place. Among frames
        // sharing a name the first in the tree's order wins: with frames "", "ad", "ad", asking
        // for "ad" takes the second entry.
        QString id = tree.mainFrameId();
        if (!frameName.isEmpty())
            for (const browser::FrameTree::Frame &frame : tree.frames)
                if (frame.name == frameName) {
                    id = frame.id;
                    break;
                }
        // Without a body the expression gives an empty string, which empties the clipboard.
        // Reading innerText of null would throw instead, and the old clipboard text would stay.
        evaluateInFrame(id, QStringLiteral("document.body ? document.body.innerText : ''"),
                        [](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    });
}

void PageTools::copyFrameIds()
{
    frames([](const browser::FrameTree &tree) {
        if (!tree.ok) return;
        QString text;
        // The line break follows the last id too: frames A and B give "A\r\nB\r\n".
        for (const browser::FrameTree::Frame &frame : tree.frames)
            text += frame.id + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    });
}

void PageTools::copyFrameNames()
{
    frames([](const browser::FrameTree &tree) {
        if (!tree.ok) return;
        QString text;
        // A frame without a name still gets its own empty line, so the lines stay in step with
        // those of copyFrameIds for the same tree.
        for (const browser::FrameTree::Frame &frame : tree.frames)
            text += frame.name + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
    });
}

void PageTools::frames(std::function<void(const browser::FrameTree &)> done)
{
    // Here done runs before this call returns, with a default tree; otherwise the tree is handed
    // over by readFrameTree. Callers must cope with both.
    if (!m_page) return done({});
    browser::readFrameTree(m_parts.channel, m_page, this, std::move(done));
}

// Takes two round trips: the first creates the world and yields its context id, the second
// evaluates the expression there. On a failure at either step done is not called at all, so
// nothing that must happen may depend on it.
void PageTools::evaluateInFrame(const QString &frameId, const QString &expression,
                                std::function<void(const QString &)> done)
{
    // A world of the program's own in that frame: the page's scripts cannot change what is read.
    browser::DevToolsChannel *channel = m_parts.channel;
    channel->execute(
        m_page, QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), frameId}, {QStringLiteral("worldName"), QStringLiteral("velmora")}}, this,
        [this, channel, page = m_page, expression, done = std::move(done)](const browser::DevToolsReply &reply) {
            // A missing id reads as 0 through toInt, so 0 is treated as a failure.
            const int context = reply.result.value(QStringLiteral("executionContextId")).toInt();
            // page is a copy of the QPointer taken at the call. The second request therefore goes
            // to the page that owns the world, even if another was attached meanwhile, and is
            // dropped if that page is gone.
            if (!reply.ok || !page || context == 0) return;
            channel->execute(
                page, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), expression},
                 {QStringLiteral("contextId"), context},
                 {QStringLiteral("returnByValue"), true}},
                this, [done](const browser::DevToolsReply &result) {
                    // The reply nests the value: {"result": {"type": "string", "value": "Hi"}}
                    // gives "Hi". A value that is not a string is dropped.
                    const QJsonValue value =
                        result.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
                    if (result.ok && value.isString()) done(value.toString());
                });
        });
}

// Viewer ------------------------------------------------------------------------------------------------------------

TextViewer *PageTools::viewer() const
{
    // Made at first use and kept. If the window deletes it, the QPointer is null again and the
    // next call makes a new one.
    if (!m_viewer) m_viewer = new TextViewer(m_parts.window);
    return m_viewer;
}

void PageTools::showHeaders()
{
    viewer()->showLines(m_headers->viewerLines());
}

void PageTools::showNavigationEntries()
{
    // The history belongs to the page, so without one the viewer is neither opened nor changed.
    if (!m_page) return;
    QStringList lines;
    for (const QWebEngineHistoryItem &item : m_page->history()->items())
        if (item.isValid()) lines << item.url().toString();
    viewer()->showLines(lines);
}

// Files -------------------------------------------------------------------------------------------------------------

QByteArray PageTools::preferencesText() const
{
    // The values are gathered afresh at each call; page and colorScheme may be missing.
    PreferencesFile file;
    file.profile = m_parts.profile;
    file.page = m_page;
    file.interceptor = m_parts.interceptor;
    // Writes the name of the enum value, not its number. A value without a name gives an empty
    // string.
    if (m_parts.colorScheme)
        file.colorScheme =
            QString::fromLatin1(QMetaEnum::fromType<ColorScheme::Mode>().valueToKey(int(m_parts.colorScheme->mode())));
    // Without a callback the file says that downloads are not allowed.
    file.downloadsAllowed = m_parts.downloadsAllowed && m_parts.downloadsAllowed();
    if (m_describe) file.proxyDescription = m_describe();
    return file.toText();
}

void PageTools::savePreferences()
{
    askFileToSave(m_parts.window, QStringLiteral("Text files (*.txt *.TXT)"), QStringLiteral("txt"), this,
                  [this](const QString &file) {
                      // The text is put together after the file is chosen, so it shows the
                      // settings of that moment, not those when the dialog opened.
                      showBox(writeWholeFile(file, preferencesText())
                                  ? QStringLiteral("The preferences file was generated successfully")
                                  : QStringLiteral("There was a problem generating the preferences file."));
                  });
}

void PageTools::takeSnapshot()
{
    askFileToSave(m_parts.window, QStringLiteral("Bitmap files (*.bmp *.BMP)"), QStringLiteral("bmp"), this,
                  [this](const QString &file) {
                      // Looked up after the dialog, which does not block: the view may have
                      // changed or gone while the user chose a file.
                      QWidget *view = m_parts.browser->view();
                      // No view, or one of no size: nothing to save, and nothing is said.
                      if (!view || view->width() <= 0 || view->height() <= 0) return;
                      // Grabs the widget as it is laid out, so the picture covers the visible part
                      // of the page and not its full length.
                      const QImage image = view->grab().toImage();
                      if (image.isNull()) return;
                      // The bitmap is encoded in memory first, so an encoding failure leaves an
                      // existing file untouched.
                      QByteArray bytes;
                      QBuffer buffer(&bytes);
                      if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP"))
                          (void)writeWholeFile(file, bytes);
                  });
}

// Printing ----------------------------------------------------------------------------------------------------------

void PageTools::print()
{
    if (!m_parts.browser->view()) return;
    // One preview at a time: a second request brings the open one to the front.
    if (m_preview && m_preview->isVisible()) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }
    // A closed preview that the engine still paints into keeps its printer until it is done.
    if (m_rendering) return;
    // The old dialog has to go before the next line, because assigning m_printer destroys the
    // printer it points to.
    delete m_preview.data();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog borrows the printer and does not own it; m_printer has to outlive it.
    auto *preview = new QPrintPreviewDialog(m_printer.get(), m_parts.window);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    m_preview = preview;
    // Not while the engine paints into it: the dialog goes once the painting is over.
    connect(preview, &QDialog::finished, this, [this] {
        if (m_rendering)
            m_closeAfterRendering = true;
        else if (m_preview)
            m_preview->deleteLater();
    });
    // Connected before open(), because showing the preview already asks for its pages.
    connect(preview, &QPrintPreviewDialog::paintRequested, this, &PageTools::renderPreview);
    preview->open();
}

void PageTools::renderPreview(QPrinter *printer)
{
    QWebEngineView *view = m_parts.browser->view();
    // The loop below keeps handling events, so another paint request can arrive while one is
    // running. It returns at once with nothing painted.
    if (!view || m_rendering) return;
    // The preview (and printing from it) wants the pages painted before this returns; the engine paints
    // them when its PDF of the page is ready.
    m_rendering = true;
    QEventLoop loop;
    // The loop ends when printing finishes, when the view is destroyed, or after 60000 ms, so a
    // silent engine cannot hold it forever. All three are set up before print() starts, so the end
    // cannot be missed. The timer has the loop as its context and is dropped with it.
    connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    view->print(printer);
    loop.exec();
    m_rendering = false;
    // The flag is cleared as it is read, so a close noted in this run does not hit the next
    // preview. deleteLater is needed because the dialog's own signal is still being handled here.
    if (std::exchange(m_closeAfterRendering, false) && m_preview) m_preview->deleteLater();
}

void PageTools::printToPdf()
{
    askFileToSave(m_parts.window, QStringLiteral("PDF files (*.pdf *.PDF)"), QStringLiteral("pdf"), this,
                  [this](const QString &file) {
                      // Checked after the choice, since the page may have gone while the dialog
                      // was open.
                      if (!m_page) return;
                      // The engine writes a new file beside the chosen one (with the folder's usual
                      // permissions); the chosen file is replaced only by a whole PDF.
                      const QFileInfo target(file);
                      QString partial;
                      do {
                          // For page.pdf and the random number 71, which is 1z in base 36, this
                          // gives .page.pdf.1z.part. It lies in the target's own folder because a
                          // rename cannot cross file systems. Names of running jobs are refused as
                          // well, as the engine may not have created their files yet.
                          partial = target.dir().filePath(u'.' + target.fileName() + u'.' +
                                                          QString::number(QRandomGenerator::global()->generate(), 36) +
                                                          QStringLiteral(".part"));
                      } while (QFileInfo::exists(partial) || m_pdfTargets.contains(partial));
                      // Entered before the engine starts, so onPdfFinished finds the job however
                      // soon the report comes.
                      m_pdfTargets.insert(partial, file);
                      m_page->printToPdf(partial);
                  });
}

void PageTools::onPdfFinished(const QString &file, bool ok)
{
    // A PDF that printToPdf did not start is ignored, and no box appears.
    if (!m_pdfTargets.contains(file)) return;
    // take() removes the entry, so a repeated report for the same file is ignored.
    const QString target = m_pdfTargets.take(file);
    // The rename is tried only for a non-empty file the engine calls good. std::rename replaces an
    // existing target in one step on Linux, whereas QFile::rename refuses when the target exists.
    const bool done = ok && QFileInfo(file).size() > 0 &&
                      std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0;
    // After any failure the partial file is removed and the chosen file stays as it was.
    if (!done) QFile::remove(file);
    showBox(done ? QStringLiteral("The PDF file was generated successfully")
                 : QStringLiteral("There was a problem generating the PDF file."));
}

// Zoom, audio -------------------------------------------------------------------------------------------------------

void PageTools::setZoom(double factor)
{
    if (!m_page) return;
    // Qt accepts factors from 0.25 to 5.0 and keeps the old one otherwise, hence the reading back
    // below.
    m_page->setZoomFactor(factor);
    // What the engine now holds, not what was asked for.
    if (m_parts.statusText) m_parts.statusText(ZoomLadder::statusText(m_page->zoomFactor()));
}

void PageTools::zoomIn()
{
    // Steps from the factor the page has now; no zoom level is stored here that could drift from
    // it.
    if (m_page) setZoom(ZoomLadder::stepUp(m_page->zoomFactor()));
}

void PageTools::zoomOut()
{
    if (m_page) setZoom(ZoomLadder::stepDown(m_page->zoomFactor()));
}

void PageTools::resetZoom()
{
    setZoom(ZoomLadder::resetFactor);
}

void PageTools::toggleAudio()
{
    // The muted state lives in the browser, so it is read back at each toggle.
    m_parts.browser->setAudioMuted(!m_parts.browser->audioMuted());
}

// Cookies, cache, storage -------------------------------------------------------------------------------------------

void PageTools::flushCookies()
{
    m_cookies->flush([this](bool ok) {
        showBox(ok ? QStringLiteral("The cookies were flushed successfully")
                   : QStringLiteral("There was a problem flushing the cookies."));
    });
}

void PageTools::clearCache()
{
    // No box is shown here: DevToolsResults reports success or failure itself.
    m_parts.results->execute(QStringLiteral("Network.clearBrowserCache"));
}

void PageTools::clearStorageForAddress()
{
    // A callback set by setAddressText wins even when its text is empty; the page's address is
    // used when there is no callback.
    const QString address = m_addressText ? m_addressText() : m_parts.browser->visibleUrl().toString();
    m_parts.results->execute(
        QStringLiteral("Storage.clearDataForOrigin"),
        {{QStringLiteral("origin"), address}, {QStringLiteral("storageTypes"), QStringLiteral("all")}});
}

// Find --------------------------------------------------------------------------------------------------------------

FindWindow *PageTools::findWindow() const
{
    if (!m_find) {
        m_find = new FindWindow(
            [this](const QString &text, bool backward) {
                // m_page is read at each search, so the find window can outlive a page and then
                // serves the one attached later.
                if (!m_page) return;
                m_page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
            },
            m_parts.window);
    }
    return m_find;
}

void PageTools::showFindWindow()
{
    findWindow()->showWindow();
}

void PageTools::showBox(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, DevToolsResults::title(), text, QMessageBox::Ok, m_parts.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("PageToolsResult"));
    box->open();
    // Moved after open(), when the box has its final size. On an available area of 1920 by 1040 at
    // 0,0 a box of 300 by 120 goes to 959-149, 519-59, that is 810,460.
    if (const QScreen *screen = box->screen()) box->move(screen->availableGeometry().center() - box->rect().center());
}

} // namespace tools
