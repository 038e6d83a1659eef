#pragma once

#include "tools/Host.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWebEnginePage;

namespace browser {
struct FrameTree;
}

namespace tools {

class HeaderCapture;
class TextViewer;

// What the main page holds, read out: its HTML, a frame's displayed text, the frames' identifiers and
// names (to the clipboard), the server headers of its main frame and its navigation entries (in the text
// viewer).
class PageInspect : public QObject {
    Q_OBJECT
public:
    explicit PageInspect(Host host, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);

    void copyHtml();
    void askFrameAndCopyText();
    // The displayed text of the frame called name; the main frame's for an empty or unknown name.
    void copyText(const QString &frameName);
    void copyFrameIds();
    void copyFrameNames();
    void showHeaders();
    void showNavigationEntries();

    HeaderCapture *headerCapture() const { return m_headers; }
    TextViewer *viewer() const;

private:
    // The page's frames; not ok when there is no page.
    void frames(std::function<void(const browser::FrameTree &tree)> done);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
    HeaderCapture *m_headers;
    mutable QPointer<TextViewer> m_viewer;
};

} // namespace tools
