#pragma once

#include "tools/Host.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWebEnginePage;

namespace tools {

// What the main page looks like, kept: the bitmap snapshot of its view, the print preview (also for the
// page's own window.print()) and the PDF file.
class PageCapture : public QObject {
    Q_OBJECT
public:
    explicit PageCapture(Host host, QObject *parent = nullptr);
    ~PageCapture() override;

    void attach(QWebEnginePage *page);

    void takeSnapshot();
    void print();
    void printToPdf();

private:
    void renderPreview(QPrinter *printer);
    void onPdfFinished(const QString &file, bool ok);
    void showBox(const QString &text);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintPreviewDialog> m_preview;
    bool m_rendering = false;
    bool m_closeAfterRendering = false;
    QHash<QString, QString> m_pdfTargets; // the engine's temporary file → the file the user chose
};

} // namespace tools
