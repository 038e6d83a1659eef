#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
struct FrameTree;
class RequestInterceptor;
} // namespace browser

namespace tools {

class ColorScheme;
class CookieFlush;
class DevToolsResults;
class FindWindow;
class HeaderCapture;
class PageMenu;
class TextViewer;
class ToolMenu;

// The page tools behind both menus, all on the main browser: clipboard copies, the server headers, the
// navigation entries, the preferences file, the bitmap snapshot, printing and PDF, cookies, cache and
// storage, the zoom ladder, audio and the find window.
class PageTools : public QObject {
    Q_OBJECT
public:
    struct Parts {
        browser::Browser *browser = nullptr;
        browser::DevToolsChannel *channel = nullptr;
        QWidget *window = nullptr; // dialogs' parent
        QWebEngineProfile *profile = nullptr;
        browser::RequestInterceptor *interceptor = nullptr;
        DevToolsResults *results = nullptr;
        ColorScheme *colorScheme = nullptr;
        std::function<void(const QString &)> statusText;
        std::function<bool()> downloadsAllowed;
    };
    explicit PageTools(Parts parts, QObject *parent = nullptr);
    ~PageTools() override;

    // Gives the menus' rows and items their handlers.
    void connectMenus(PageMenu *pageMenu, ToolMenu *toolMenu);
    // The main page, once it exists.
    void attach(QWebEnginePage *page);

    // The preferences dialog's description of its proxy and header settings, for the preferences file.
    void setPreferencesDescription(std::function<QJsonObject()> describe) { m_describe = std::move(describe); }
    // The address box's text, for clearing the storage of the current address (default: the address of
    // the main page).
    void setAddressText(std::function<QString()> text) { m_addressText = std::move(text); }

    void copyHtml();
    void askFrameAndCopyText();
    // The displayed text of the frame called name; the main frame's for an empty or unknown name.
    void copyText(const QString &frameName);
    void copyFrameIds();
    void copyFrameNames();
    void showHeaders();
    void showNavigationEntries();
    void savePreferences();
    void takeSnapshot();
    void print();
    void printToPdf();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void flushCookies();
    void showFindWindow();
    void clearCache();
    void clearStorageForAddress();
    void toggleAudio();

    QByteArray preferencesText() const;
    HeaderCapture *headerCapture() const { return m_headers; }
    TextViewer *viewer() const;
    FindWindow *findWindow() const;
    CookieFlush *cookieFlush() const { return m_cookies; }

private:
    // The page's frames; not ok when there is no page.
    void frames(std::function<void(const browser::FrameTree &tree)> done);
    void evaluateInFrame(const QString &frameId, const QString &expression, std::function<void(const QString &)> done);
    void setZoom(double factor);
    void renderPreview(QPrinter *printer);
    void onPdfFinished(const QString &file, bool ok);
    void showBox(const QString &text);

    Parts m_parts;
    QPointer<QWebEnginePage> m_page;
    HeaderCapture *m_headers;
    CookieFlush *m_cookies;
    mutable QPointer<TextViewer> m_viewer;
    mutable QPointer<FindWindow> m_find;
    std::function<QJsonObject()> m_describe;
    std::function<QString()> m_addressText;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintPreviewDialog> m_preview;
    bool m_rendering = false;
    bool m_closeAfterRendering = false;
    QHash<QString, QString> m_pdfTargets; // the engine's temporary file → the file the user chose
};

} // namespace tools
