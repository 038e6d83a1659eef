#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QJsonObject;
class QWebEnginePage;

namespace browser {
class DevToolsChannel;
struct FrameTree;
} // namespace browser

namespace navigation {

// The main page's sub-frames as the DevTools channel tells of them (the engine reports the main frame
// only): each one's load end once per document, and each failure once, by the engine's error document
// that takes a failed frame's place (so the page's requests, many on a polling page, need not be watched).
// The live events can miss frames while the page's session is renewed after a navigation: the frame tree
// read once the document is complete tells the rest.
class SubFrameWatch : public QObject {
    Q_OBJECT
public:
    // closing: the browsers are being closed; nothing more is told then.
    SubFrameWatch(QWebEnginePage *page, browser::DevToolsChannel *channel, std::function<bool()> closing,
                  QObject *parent = nullptr);

    // Follows the frames' events from now on. afterUnwatchedDocument: a document has loaded without being
    // watched; its sub-frames are known from its tree alone.
    void start(bool afterUnwatchedDocument);
    // The main frame's document is complete: the sub-frames are read from its tree, then
    // mainFrameLoaded is called when they are known from the tree alone (the main frame's report follows
    // theirs, as it does when they are reported while they load); otherwise at once.
    void documentLoaded(const std::function<void()> &mainFrameLoaded);

Q_SIGNALS:
    void subFrameLoaded(const QString &name);
    void subFrameFailed(const QString &frameId, const QString &failedUrl);

private:
    void onEvent(const QString &method, const QJsonObject &params);
    void onTree(const browser::FrameTree &tree);
    void reportLoaded(const QString &id, const QString &name);
    void reportFailed(const QString &id, const QString &failedUrl);

    QPointer<QWebEnginePage> m_page;
    browser::DevToolsChannel *m_channel;
    std::function<bool()> m_closing;
    bool m_fromTreeOnly = false;
    QString m_mainFrameId;
    // Of the main frame's present document:
    QHash<QString, QString> m_names;         // frame id -> name
    QSet<QString> m_loaded;                  // sub-frames whose load end was told
    QHash<QString, QString> m_pendingErrors; // failed sub-frame -> the address it failed to load
    QSet<QString> m_failed;                  // sub-frames whose failure was told
};

} // namespace navigation
