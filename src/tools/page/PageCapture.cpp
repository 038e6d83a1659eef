#include "tools/page/PageCapture.h"

#include "browser/Browser.h"
#include "tools/ResultBox.h"
#include "tools/files/SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <utility>

namespace tools {

PageCapture::PageCapture(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

PageCapture::~PageCapture()
{
    // The dialog goes before the printer it shows.
    delete m_preview.data();
}

void PageCapture::attach(QWebEnginePage *page)
{
    m_page = page;
    // The page's own window.print() takes the same way as the menu's item.
    connect(page, &QWebEnginePage::printRequested, this, &PageCapture::print);
    connect(page, &QWebEnginePage::pdfPrintingFinished, this, &PageCapture::onPdfFinished);
}

void PageCapture::takeSnapshot()
{
    askFileToSave(m_host.window, QStringLiteral("Bitmap files (*.bmp *.BMP)"), QStringLiteral("bmp"), this,
                  [this](const QString &file) {
                      QWidget *view = m_host.browser->view();
                      // No view, or one of no size: nothing to save, and nothing is said.
                      if (!view || view->width() <= 0 || view->height() <= 0) return;
                      const QImage image = view->grab().toImage();
                      if (image.isNull()) return;
                      QByteArray bytes;
                      QBuffer buffer(&bytes);
                      if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP"))
                          (void)writeWholeFile(file, bytes);
                  });
}

void PageCapture::print()
{
    if (!m_host.browser->view()) return;
    if (m_preview && m_preview->isVisible()) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }
    // A closed preview that the engine still paints into keeps its printer until it is done.
    if (m_rendering) return;
    delete m_preview.data();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    auto *preview = new QPrintPreviewDialog(m_printer.get(), m_host.window);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    m_preview = preview;
    // Not while the engine paints into it: the dialog goes once the painting is over.
    connect(preview, &QDialog::finished, this, [this] {
        if (m_rendering)
            m_closeAfterRendering = true;
        else if (m_preview)
            m_preview->deleteLater();
    });
    connect(preview, &QPrintPreviewDialog::paintRequested, this, &PageCapture::renderPreview);
    preview->open();
}

void PageCapture::renderPreview(QPrinter *printer)
{
    QWebEngineView *view = m_host.browser->view();
    if (!view || m_rendering) return;
    // The preview (and printing from it) wants the pages painted before this returns; the engine paints
    // them when its PDF of the page is ready.
    m_rendering = true;
    QEventLoop loop;
    connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    view->print(printer);
    loop.exec();
    m_rendering = false;
    if (std::exchange(m_closeAfterRendering, false) && m_preview) m_preview->deleteLater();
}

void PageCapture::printToPdf()
{
    askFileToSave(m_host.window, QStringLiteral("PDF files (*.pdf *.PDF)"), QStringLiteral("pdf"), this,
                  [this](const QString &file) {
                      if (!m_page) return;
                      // The engine writes a new file beside the chosen one (with the folder's usual
                      // permissions); the chosen file is replaced only by a whole PDF.
                      const QFileInfo target(file);
                      QString partial;
                      do {
                          partial = target.dir().filePath(u'.' + target.fileName() + u'.' +
                                                          QString::number(QRandomGenerator::global()->generate(), 36) +
                                                          QStringLiteral(".part"));
                      } while (QFileInfo::exists(partial) || m_pdfTargets.contains(partial));
                      m_pdfTargets.insert(partial, file);
                      m_page->printToPdf(partial);
                  });
}

void PageCapture::onPdfFinished(const QString &file, bool ok)
{
    if (!m_pdfTargets.contains(file)) return;
    const QString target = m_pdfTargets.take(file);
    const bool done = ok && QFileInfo(file).size() > 0 &&
                      std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0;
    if (!done) QFile::remove(file);
    showBox(done ? QStringLiteral("The PDF file was generated successfully")
                 : QStringLiteral("There was a problem generating the PDF file."));
}

void PageCapture::showBox(const QString &text)
{
    showResultBox(m_host.window, text, QStringLiteral("PageToolsResult"));
}

} // namespace tools
