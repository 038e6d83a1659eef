/*
 * Lets the user pick a local file and loads it in the main browser, by its file address or with
 * its contents packed into a data address. Both commands share one non-blocking dialog, and each
 * sets its filters and its handler anew before opening it. The data route reads and encodes the
 * whole file and loads the result only if it fits the length limit.
 */
#include "tools/files/OpenFile.h"

#include "browser/Browser.h"

#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QUrl>

namespace tools {
namespace {

Q_LOGGING_CATEGORY(lcOpenFile, "velmora.diagnostics", QtWarningMsg)

} // namespace

OpenFile::OpenFile(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

QFileDialog *OpenFile::openDialog(const QStringList &filters, const QString &selectedFilter)
{
    // The window owns the dialog; the QPointer turns null if the window destroys it, and the next
    // call makes a new one.
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(m_host.window);
        m_openDialog->setObjectName(QStringLiteral("openDialog"));
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    // Without this, handlers from earlier openings would run again on the next choice.
    disconnect(m_openDialog, &QFileDialog::fileSelected, this, nullptr);
    m_openDialog->setNameFilters(filters);
    if (filters.contains(selectedFilter)) m_openDialog->selectNameFilter(selectedFilter);
    return m_openDialog;
}

void OpenFile::openFileUrl()
{
    QFileDialog *dialog = openDialog({anyFileFilter()}, {});
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        if (!file.isEmpty() && m_host.browser) m_host.browser->load(QUrl::fromLocalFile(file));
    });
    dialog->open();
}

void OpenFile::openDataUrl()
{
    QFileDialog *dialog = openDialog({htmlFilter(), pdfFilter()}, m_dataFilter);
    connect(dialog, &QFileDialog::fileSelected, this, [this, dialog](const QString &file) {
        m_dataFilter = dialog->selectedNameFilter();
        // The MIME type follows the chosen filter, not the file name; anything but the PDF filter
        // counts as HTML.
        if (!file.isEmpty()) loadAsDataUrl(file, m_dataFilter != pdfFilter());
    });
    dialog->open();
}

void OpenFile::loadAsDataUrl(const QString &path, bool html)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOpenFile) << "Cannot read" << path << ":" << file.errorString();
        return;
    }
    const QByteArray url = dataUrl(file.readAll(), html ? "text/html" : "application/pdf", "utf-8");
    if (url.isEmpty()) return;
    // The limit applies to the encoded form: Base64 turns 3 bytes into 4 characters, so 1.5 MiB of
    // content alone fills all 2097152.
    if (url.size() > maxUrlLength) {
        // The engine would refuse the address and show nothing.
        qCWarning(lcOpenFile) << path << "is too large for a data address:" << url.size() << "characters, at most"
                              << maxUrlLength;
        return;
    }
    if (m_host.browser) m_host.browser->load(QUrl::fromEncoded(url, QUrl::StrictMode));
}

QByteArray OpenFile::dataUrl(const QByteArray &content, const QByteArray &mime, const QByteArray &charset)
{
    if (content.isEmpty()) return {};
    // Base64's +, / and = are escaped too: the byte "a" gives YQ== and then YQ%3D%3D.
    return "data:" + mime + ";charset=" + charset + ";base64," + content.toBase64().toPercentEncoding("!~*'()");
}

} // namespace tools
