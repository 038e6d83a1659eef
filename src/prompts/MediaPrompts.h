#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <optional>
#include <utility>

class QMessageBox;
class QWidget;

// Pages' requests for the camera, the microphone and a capture of the desktop: one Yes/No question
// per request, Yes granting everything asked for, anything else refusing it. Also follows the media
// tracks pages hold and shows "Video access : … - Audio access : …" as status text.
class TMediaPrompts : public QObject {
    Q_OBJECT
public:
    using StatusText = std::function<void(const QString &text)>;

    // Media permission bits, as the question names them (in this order).
    enum Permission : unsigned {
        DeviceAudio = 1,
        DeviceVideo = 2,
        DesktopAudio = 4,
        DesktopVideo = 8,
    };

    TMediaPrompts(QObject *parent, StatusText statusText, QWidget *dialogParent);
    ~TMediaPrompts() override;

    // Takes over the page's permission requests and installs the track watcher in its frames.
    void attach(QWebEnginePage *page);

    // A console line of an attached page: true when it was the track watcher's report, which it
    // consumes; every other line is left to the caller.
    bool consoleMessage(const QString &message);

    // The bits of a permission request; 0 for features that are not media.
    static unsigned permissionsOf(QWebEnginePage::Feature feature);

private:
    struct MediaRequest {
        QPointer<QWebEnginePage> page;
        QUrl origin;
        QWebEnginePage::Feature feature;
    };

    void Chromium1RequestMediaAccessPermission(QWebEnginePage *page, const QUrl &requestingOrigin,
                                               QWebEnginePage::Feature feature);
    void MediaAccessMsg();
    void Chromium1MediaAccessChange(bool hasVideoAccess, bool hasAudioAccess);
    static void answer(const MediaRequest &request, bool granted);

    StatusText m_statusText;
    QPointer<QWidget> m_dialogParent;
    QPointer<QMessageBox> m_question;

    std::optional<MediaRequest> FMediaAccessCallback; // the pending request
    QString FRequestingOrigin;
    unsigned FRequestedPermissions = 0;

    // Video and audio held by each frame that the watcher reported, keyed by the frame's token.
    QHash<QString, std::pair<bool, bool>> m_frameAccess;
};
