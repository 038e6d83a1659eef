#pragma once

#include "tools/Host.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QFileDialog;

namespace tools {

// "Open file with a FILE URL..." and "... a DATA URL...": a local file chosen in an open dialog, loaded
// in the main browser as a file address or as a data address.
class OpenFile : public QObject {
    Q_OBJECT
public:
    explicit OpenFile(Host host, QObject *parent = nullptr);

    void openFileUrl();
    void openDataUrl();
    // Loads the file as a data address with the MIME type of the HTML or the PDF filter.
    void loadAsDataUrl(const QString &path, bool html);

    // "data:" + mime + ";charset=" + charset + ";base64," + the content in Base64, percent-escaped as a
    // query value; empty for empty content.
    static QByteArray dataUrl(const QByteArray &content, const QByteArray &mime, const QByteArray &charset);
    // The longest address the engine navigates to.
    static constexpr qsizetype maxUrlLength = 2 * 1024 * 1024;

    static QString htmlFilter() { return QStringLiteral("HTML files (*.html *.htm)"); }
    static QString pdfFilter() { return QStringLiteral("PDF files (*.pdf)"); }
    static QString anyFileFilter() { return QStringLiteral("Any file (*)"); }

private:
    QFileDialog *openDialog(const QStringList &filters, const QString &selectedFilter);

    Host m_host;
    QPointer<QFileDialog> m_openDialog;
    QString m_dataFilter;
};

} // namespace tools
