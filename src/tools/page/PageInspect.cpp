/*
 * Reads content out of the attached page and puts it on the clipboard or in the text viewer. The
 * frame commands go through frames(), which reads the frame tree anew for each call and hands it
 * to a callback that does the copying. Headers come from a HeaderCapture attached to the same
 * page, while navigation entries are read from the page's history on demand.
 */
#include "tools/page/PageInspect.h"

#include "browser/FrameTree.h"
#include "tools/page/FrameScript.h"
#include "tools/page/HeaderCapture.h"
#include "tools/page/TextViewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace tools {
namespace {

// The member pointer chooses the field, so identifiers and names share one loop. Each line ends in
// CR LF, the last included: frames named a and b give "a\r\nb\r\n", and an unnamed frame gives an
// empty line.
QString linesOf(const browser::FrameTree &tree, QString browser::FrameTree::Frame::*field)
{
    QString text;
    for (const browser::FrameTree::Frame &frame : tree.frames)
        text += frame.*field + QStringLiteral("\r\n");
    return text;
}

} // namespace

// m_host is declared before m_headers and so is filled first; the channel must come from m_host,
// since host has been moved from by then.
PageInspect::PageInspect(Host host, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_headers(new HeaderCapture(m_host.channel, this))
{
}

void PageInspect::attach(QWebEnginePage *page)
{
    m_page = page;
    m_headers->attach(page);
}

void PageInspect::copyHtml()
{
    if (!m_page) return;
    // The HTML arrives asynchronously, so the clipboard changes after this method has returned.
    // The callback captures nothing and does not depend on this object.
    m_page->toHtml([](const QString &html) { QGuiApplication::clipboard()->setText(html); });
}

void PageInspect::askFrameAndCopyText()
{
    auto *box = new QInputDialog(m_host.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("FrameName"));
    box->setWindowTitle(QStringLiteral("Frame name"));
    box->setLabelText(QStringLiteral("Type the frame name or leave it blank to select the main frame :"));
    box->setTextValue(QString());
    // A cancelled box gives an empty name, that is the main frame.
    connect(box, &QInputDialog::finished, this,
            [this, box](int result) { copyText(result == QDialog::Accepted ? box->textValue() : QString()); });
    box->open();
}

void PageInspect::copyText(const QString &frameName)
{
    frames([this, frameName](const browser::FrameTree &tree) {
        // A failed reading leaves the clipboard as it was.
        if (!tree.ok || tree.frames.isEmpty()) return;
        // The main frame is the default that an unmatched name falls back to; among frames of the
        // same name the first one listed wins.
        QString id = tree.mainFrameId();
        if (!frameName.isEmpty())
            for (const browser::FrameTree::Frame &frame : tree.frames)
                if (frame.name == frameName) {
                    id = frame.id;
                    break;
                }
        runInFrame(m_host.channel, m_page, id, QStringLiteral("document.body ? document.body.innerText : ''"), this,
                   [](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    });
}

void PageInspect::copyFrameIds()
{
    frames([](const browser::FrameTree &tree) {
        if (tree.ok) QGuiApplication::clipboard()->setText(linesOf(tree, &browser::FrameTree::Frame::id));
    });
}

void PageInspect::copyFrameNames()
{
    frames([](const browser::FrameTree &tree) {
        if (tree.ok) QGuiApplication::clipboard()->setText(linesOf(tree, &browser::FrameTree::Frame::name));
    });
}

void PageInspect::frames(std::function<void(const browser::FrameTree &)> done)
{
    if (!m_page) return done({});
    browser::readFrameTree(m_host.channel, m_page, this, std::move(done));
}

TextViewer *PageInspect::viewer() const
{
    // Also makes a new viewer if the earlier one was destroyed.
    if (!m_viewer) m_viewer = new TextViewer(m_host.window);
    return m_viewer;
}

void PageInspect::showHeaders()
{
    viewer()->showLines(m_headers->viewerLines());
}

void PageInspect::showNavigationEntries()
{
    if (!m_page) return;
    QStringList lines;
    for (const QWebEngineHistoryItem &item : m_page->history()->items())
        if (item.isValid()) lines << item.url().toString();
    viewer()->showLines(lines);
}

} // namespace tools
