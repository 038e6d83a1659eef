#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QMessageBox;
class QWebEnginePage;
class QWidget;

namespace prompts {

// Pages' requests for the camera, the microphone and a capture of the desktop: one Yes/No question
// per request, Yes granting everything asked for, anything else refusing it. Also follows the media
// tracks pages hold and shows "Video access : … - Audio access : …" as status text.
class MediaPrompts : public QObject {
    Q_OBJECT
public:
    using StatusCallback = std::function<void(const QString &text)>;

    // Media permission bits, as the question names them (in this order).
    enum Permission : unsigned {
        DeviceAudio = 1,
        DeviceVideo = 2,
        DesktopAudio = 4,
        DesktopVideo = 8,
    };

    MediaPrompts(QObject *parent, StatusCallback statusText, QWidget *dialogParent);
    ~MediaPrompts() override;

    // Takes over the page's permission requests and installs the track watcher in its frames.
    void attach(QWebEnginePage *page);
    // Pages of this address's origin may show web notifications without a question; every other
    // origin is refused them.
    void setNotificationOrigin(const QUrl &home) { m_notificationOrigin = home; }
    static bool sameOrigin(const QUrl &a, const QUrl &b);

    // A console line of an attached page: true when it was the track watcher's report, which it
    // consumes; every other line is left to the caller.
    bool consoleMessage(const QString &message);

private:
    struct MediaRequest;
    // The user's answers for the page's origin, as permission bits.
    struct Answer {
        QUrl origin;
        unsigned granted = 0;
        unsigned refused = 0;
    };

    void queueRequest(const MediaRequest &request, unsigned permissions);
    void askForMediaAccess();
    void onMediaAccessChanged(bool hasVideoAccess, bool hasAudioAccess);
    static void answer(const MediaRequest &request, bool granted);
    void remember(const MediaRequest &request, unsigned permissions, bool granted);
    void forgetAnswers(QWebEnginePage *page);

    StatusCallback m_statusText;
    QPointer<QWidget> m_dialogParent;
    QPointer<QMessageBox> m_question;

    std::unique_ptr<MediaRequest> m_request; // the pending request
    QUrl m_notificationOrigin;
    QString m_requestingOrigin;
    unsigned m_requestedPermissions = 0;

    // Video and audio held by each frame that the watcher reported, keyed by the frame's token.
    QHash<QString, std::pair<bool, bool>> m_frameAccess;
    QHash<const QWebEnginePage *, Answer> m_answers;
};

} // namespace prompts
