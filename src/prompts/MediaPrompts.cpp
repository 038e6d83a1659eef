/*
 * Decides the permission requests of attached pages and follows which media tracks their frames
 * hold. A media request goes from the handler in attach through queueRequest to askForMediaAccess,
 * unless an earlier answer in m_answers settles it; closing the question stores the new answer and
 * passes it to the page. One request can wait in m_request while a question is open in m_question.
 * The second path starts in the script that attach installs: its console lines go to
 * consoleMessage, which combines the frames' states and sends the result to the status callback.
 */
#include "prompts/MediaPrompts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace prompts {

// The page is held weakly because it can go away while the request waits or its question is open.
struct MediaPrompts::MediaRequest {
    QPointer<QWebEnginePage> page;
    QUrl origin;
    QWebEnginePage::Feature feature;
};

namespace {

// The bits of a permission request; 0 for features that are not media.
unsigned permissionsOf(QWebEnginePage::Feature feature)
{
    using P = MediaPrompts::Permission;
    // A combined capture yields two bits, so audio with video is 1 | 2 = 3 and one question covers
    // both.
    switch (feature) {
    case QWebEnginePage::MediaAudioCapture:
        return P::DeviceAudio;
    case QWebEnginePage::MediaVideoCapture:
        return P::DeviceVideo;
    case QWebEnginePage::MediaAudioVideoCapture:
        return P::DeviceAudio | P::DeviceVideo;
    case QWebEnginePage::DesktopVideoCapture:
        return P::DesktopVideo;
    case QWebEnginePage::DesktopAudioVideoCapture:
        return P::DesktopAudio | P::DesktopVideo;
    default:
        return 0;
    }
}

// Must stay equal to the prefix written in the script. The raw string there passes \x01 on as
// text, and JavaScript turns it into the same control character.
QString watcherMarker()
{
    return QStringLiteral("\x01MEDIA:");
}

QString watcherName()
{
    return QStringLiteral("media-access-watch");
}

// The engine reports no change of a page's media access, so each frame follows the tracks it got from
// getUserMedia and getDisplayMedia and logs what it still holds live. The token tells the frames
// apart; a frame that goes away reports that it holds nothing.
QString watcherSource()
{
    // log is bound at the start, so a page that later replaces console.log does not cut the
    // reports off. Calling stop() on a track fires no ended event, hence the wrapper that reports
    // after it. track returns the stream because its result is what the page's promise resolves
    // to. report drops tracks that are no longer live and counts any kind but audio as video.
    return QStringLiteral(R"JS((function () {
  if (!window.MediaDevices) return;
  const log = console.log.bind(console), live = new Set(), P = MediaDevices.prototype;
  const frame = Math.random().toString(36).slice(2) + Date.now().toString(36);
  function send(video, audio) {
    log('\x01MEDIA:' + JSON.stringify({frame: frame, video: video, audio: audio}));
  }
  function report() {
    let audio = false, video = false;
    for (const t of live) {
      if (t.readyState !== 'live') live.delete(t);
      else if (t.kind === 'audio') audio = true;
      else video = true;
    }
    send(video, audio);
  }
  function track(stream) {
    for (const t of stream.getTracks()) {
      live.add(t);
      t.addEventListener('ended', report);
      const stop = t.stop.bind(t);
      t.stop = function () { stop(); report(); };
    }
    report();
    return stream;
  }
  for (const name of ['getUserMedia', 'getDisplayMedia']) {
    const original = P[name];
    if (original) P[name] = function (...args) { return original.apply(this, args).then(track); };
  }
  window.addEventListener('pagehide', function () { if (live.size) { live.clear(); send(false, false); } });
})();)JS");
}

QString boolText(bool value)
{
    return value ? MediaPrompts::tr("True") : MediaPrompts::tr("False");
}

} // namespace

MediaPrompts::MediaPrompts(QObject *parent, StatusCallback statusText, QWidget *dialogParent)
    : QObject(parent), m_statusText(std::move(statusText)), m_dialogParent(dialogParent)
{
}

MediaPrompts::~MediaPrompts()
{
    // A closed box deletes itself and leaves the QPointer null; one still open is not a child of
    // this object and has to be deleted here.
    delete m_question.data();
}

void MediaPrompts::attach(QWebEnginePage *page)
{
    // Without it the engine refuses desktop captures before asking.
    page->settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    if (page->scripts().find(watcherName()).isEmpty()) {
        QWebEngineScript watcher;
        watcher.setName(watcherName());
        // At document creation and in the page's own script world, the wrappers are in place
        // before the page's scripts can call or keep the originals. In an isolated world the page
        // would not see them.
        watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watcher.setWorldId(QWebEngineScript::MainWorld);
        watcher.setRunsOnSubFrames(true);
        watcher.setSourceCode(watcherSource());
        page->scripts().insert(watcher);
    }
    // Granted before the page's first load, Notification.permission reads "granted" from its first script.
    if (m_notificationOrigin.isValid() && !m_notificationOrigin.host().isEmpty())
        page->setFeaturePermission(m_notificationOrigin.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                                 QUrl::RemoveQuery | QUrl::RemoveFragment),
                                   QWebEnginePage::Notifications, QWebEnginePage::PermissionGrantedByUser);
    // An answer holds for the page's origin until the page navigates away.
    connect(page, &QWebEnginePage::urlChanged, this, [this, page] { forgetAnswers(page); });
    // The table is keyed by pointer, and a new page may be created at the address of a deleted
    // one; it would inherit the old answers.
    connect(page, &QObject::destroyed, this, [this, page] { m_answers.remove(page); });
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this, page](const QUrl &securityOrigin, QWebEnginePage::Feature feature) {
                const unsigned permissions = permissionsOf(feature);
                if (permissions != 0) {
                    const Answer known = m_answers.value(page);
                    // All requested bits must be covered. With audio granted (1), a request for
                    // audio and video (3) gives 1 & 3 = 1, so the question is asked, while one for
                    // audio alone is granted at once.
                    if (known.origin == securityOrigin && (known.granted & permissions) == permissions) {
                        page->setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionGrantedByUser);
                        return;
                    }
                    if (known.origin == securityOrigin && (known.refused & permissions) == permissions) {
                        page->setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
                        return;
                    }
                }
                // Notifications have no permission bits, so this has to come before the refusal of
                // requests with 0 bits.
                if (feature == QWebEnginePage::Notifications && sameOrigin(securityOrigin, m_notificationOrigin)) {
                    page->setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionGrantedByUser);
                    return;
                }
                if (permissions == 0) {
                    // Geolocation, mouse lock and other origins' notifications are not offered to pages.
                    page->setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
                    return;
                }
                queueRequest({page, securityOrigin, feature}, permissions);
            });
}

bool MediaPrompts::sameOrigin(const QUrl &a, const QUrl &b)
{
    // An address without a host, such as about:blank, matches nothing, not even itself.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    const auto defaultPort = [](const QUrl &u) {
        // A missing port counts as the scheme's default, so https without a port equals https with
        // 443. Other schemes give -1 and match when both lack a port.
        return u.port(u.scheme() == QLatin1String("https") ? 443 : u.scheme() == QLatin1String("http") ? 80 : -1);
    };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(a) == defaultPort(b);
}

void MediaPrompts::queueRequest(const MediaRequest &request, unsigned permissions)
{
    // One request waits at a time; the one it replaces is refused rather than left hanging in its page.
    if (m_request) answer(*m_request, false);
    m_request = std::make_unique<MediaRequest>(request);
    m_requestingOrigin = request.origin.toString();
    m_requestedPermissions = permissions;
    // Queued so that the engine's signal handler returns before the box is built. When two
    // requests arrive before the first call runs, the second call finds no request left and
    // returns.
    QMetaObject::invokeMethod(this, &MediaPrompts::askForMediaAccess, Qt::QueuedConnection);
}

void MediaPrompts::askForMediaAccess()
{
    // A request that comes while the question is open gets its own question once it closes.
    if (m_question || !m_request) return;
    // Copied out and the slot emptied, so that a request arriving during the question can wait
    // there without replacing this one.
    const MediaRequest request = *m_request;
    m_request.reset();
    if (!request.page) return;

    const std::pair<unsigned, const char *> names[] = {{DeviceAudio, QT_TR_NOOP("Device audio")},
                                                       {DeviceVideo, QT_TR_NOOP("Device video")},
                                                       {DesktopAudio, QT_TR_NOOP("Desktop audio")},
                                                       {DesktopVideo, QT_TR_NOOP("Desktop video")}};
    QString text = tr("%1 is asking for permission to access : \n").arg(m_requestingOrigin);
    for (const auto &[bit, name] : names)
        if (m_requestedPermissions & bit) text += tr(name) + QLatin1Char('\n');
    text += tr("\nDo you want allow it?");

    auto *box =
        new QMessageBox(QMessageBox::Question, tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No, m_dialogParent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    m_question = box;
    // Answered when the box closes, so that no nested event loop runs inside the program's handlers.
    connect(box, &QMessageBox::finished, this, [this, box, request, permissions = m_requestedPermissions] {
        // Escape and the window's close button count as No. permissions was captured by value, as
        // a newer request may have overwritten m_requestedPermissions by now.
        const bool granted = box->clickedButton() == box->button(QMessageBox::Yes);
        remember(request, permissions, granted);
        answer(request, granted);
        // Cleared by hand because the closed box is deleted only later; the queued call could
        // otherwise still see an open question and leave the waiting request unasked.
        m_question = nullptr;
        if (m_request) QMetaObject::invokeMethod(this, &MediaPrompts::askForMediaAccess, Qt::QueuedConnection);
    });
    box->show();
}

void MediaPrompts::remember(const MediaRequest &request, unsigned permissions, bool granted)
{
    if (!request.page) return;
    Answer &known = m_answers[request.page.data()];
    // Answers for another origin are dropped first. The bits below then move to one side: after
    // audio was granted (1), a No to audio and video (3) leaves refused at 3 and granted at 1 & ~3
    // = 0.
    if (known.origin != request.origin) known = {request.origin, 0, 0};
    (granted ? known.granted : known.refused) |= permissions;
    (granted ? known.refused : known.granted) &= ~permissions;
}

void MediaPrompts::forgetAnswers(QWebEnginePage *page)
{
    // The same document may change its address (a fragment, history.pushState): the answer holds for it.
    const auto it = m_answers.find(page);
    if (it != m_answers.end() && !sameOrigin(page->url(), it->origin)) m_answers.erase(it);
}

void MediaPrompts::answer(const MediaRequest &request, bool granted)
{
    if (request.page)
        request.page->setFeaturePermission(request.origin, request.feature,
                                           granted ? QWebEnginePage::PermissionGrantedByUser
                                                   : QWebEnginePage::PermissionDeniedByUser);
}

bool MediaPrompts::consoleMessage(const QString &message)
{
    if (!message.startsWith(watcherMarker())) return false;
    // Broken JSON gives an empty object, whose missing values fail the type checks below, so the
    // line goes back to the caller.
    const QJsonObject report = QJsonDocument::fromJson(message.mid(watcherMarker().size()).toUtf8()).object();
    const QJsonValue frame = report.value(QStringLiteral("frame")), video = report.value(QStringLiteral("video")),
                     audio = report.value(QStringLiteral("audio"));
    if (!frame.isString() || !video.isBool() || !audio.isBool()) return false;

    // A frame that holds nothing is removed, so the table keeps just the frames with live media.
    if (video.toBool() || audio.toBool())
        m_frameAccess.insert(frame.toString(), {video.toBool(), audio.toBool()});
    else
        m_frameAccess.remove(frame.toString());
    // The status covers the attached pages together: video in one frame and audio in another make
    // both read True.
    bool hasVideo = false, hasAudio = false;
    for (const auto &[v, a] : std::as_const(m_frameAccess)) {
        hasVideo = hasVideo || v;
        hasAudio = hasAudio || a;
    }
    onMediaAccessChanged(hasVideo, hasAudio);
    return true;
}

void MediaPrompts::onMediaAccessChanged(bool hasVideoAccess, bool hasAudioAccess)
{
    // The callback may be empty, and calling an empty std::function throws.
    if (m_statusText)
        m_statusText(tr("Video access : ") + boolText(hasVideoAccess) + QStringLiteral(" - ") + tr("Audio access : ") +
                     boolText(hasAudioAccess));
}

} // namespace prompts
