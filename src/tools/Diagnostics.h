#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QUrl;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
} // namespace browser

namespace tools {

class DevToolsResults;

// The tool menu's probes and actions on the main page: user agent, accept-language, host resolution,
// runtime and memory information, image download, simulated typing, opening a local file (as a file or
// a data address), and the mouse position in the status bar.
class Diagnostics : public QObject {
    Q_OBJECT
public:
    struct Host {
        browser::Browser *browser = nullptr;
        browser::DevToolsChannel *channel = nullptr;
        DevToolsResults *results = nullptr;
        QWebEngineProfile *profile = nullptr;
        QWidget *window = nullptr;
        std::function<void(int, const QString &)> setPanel;
        std::function<bool()> closing;
    };
    explicit Diagnostics(Host host, QObject *parent = nullptr);

    // The main page: its mouse moves and its loads (the user-agent override is set again on each).
    void attach(QWebEnginePage *page);

    void askUserAgent();
    void askAcceptLanguage();
    void askResolveHost();
    void showRuntimeInformation();
    void showMemoryInformation();
    void askDownloadImage();
    void simulateKeyPresses();
    void openFileUrl();
    void openDataUrl();

    // The steps behind the boxes, also for callers that already have the answer.
    void setUserAgent(const QString &userAgent);
    void resolveHost(const QString &address);
    void downloadImage(const QUrl &url);
    // Loads the file as a data address with the MIME type of the HTML or the PDF filter.
    void loadAsDataUrl(const QString &path, bool html);

    // "data:" + mime + ";charset=" + charset + ";base64," + the content in Base64, percent-escaped as a
    // query value; empty for empty content.
    static QByteArray dataUrl(const QByteArray &content, const QByteArray &mime, const QByteArray &charset);
    // The longest address the engine navigates to.
    static constexpr qsizetype maxUrlLength = 2 * 1024 * 1024;
    // The addresses as one comma-separated text; an entry is quoted only when it holds a space, a comma
    // or a quote.
    static QString commaText(const QStringList &entries);
    // The box after a resolution: error 0 lists the addresses.
    static QString resolvedText(int error, const QStringList &addresses);
    static QString runtimeInformationText();
    static QString memoryInformationText(quint64 usedBytes, quint64 totalBytes, quint64 availableBytes, int load);
    // The last segment of url's path: the text after its last "/", or the whole path without one.
    static QString proposedFileName(const QUrl &url);
    // The texts of the status-bar panels 2 and 3 for a mouse position (low 16 bits of each).
    static QString mouseXText(int x);
    static QString mouseYText(int y);
    // The default accept-language list: the profile's, else the system locale's.
    QString currentAcceptLanguage() const;

    static QString htmlFilter() { return QStringLiteral("HTML files (*.html *.htm)"); }
    static QString pdfFilter() { return QStringLiteral("PDF files (*.pdf)"); }
    static QString anyFileFilter() { return QStringLiteral("Any file (*)"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask(const QString &title, const QString &label, const QString &text,
             std::function<void(bool accepted, const QString &answer)> done);
    void reapplyUserAgent();
    QFileDialog *openDialog(const QStringList &filters, const QString &selectedFilter);
    void readImageStream(const QString &handle, QByteArray data, const QString &name);
    void imageDownloaded(const QByteArray &bytes, const QString &name);
    void showBox(int icon, const QString &text);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
    QString m_userAgent; // the override the user set; empty: none
    QPointer<QFileDialog> m_openDialog;
    QString m_dataFilter;
};

} // namespace tools
