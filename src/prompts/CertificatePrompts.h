#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QWebEngineClientCertificateSelection>

#include <optional>

class QUrl;
class QWebEngineCertificateError;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;
#include "prompts/SelectCertForm.h"

Q_DECLARE_LOGGING_CATEGORY(lcCertificates)

// The browser's certificate questions: server certificates that fail validation are logged and
// refused without asking anyone; a server's request for a client certificate is kept and answered
// from the event loop after the user has picked one in TSelectCertForm, or none.
//
// The engine offers only the certificates of the profile's client-certificate store, so the
// user's certificates are loaded into it from a folder at start (loadCertificateFolder).
// Every request is answered exactly once: with the chosen certificate, or with none after Cancel,
// when a newer request replaces it, when its page goes away, or at ClearCertificates.
class TCertificatePrompts : public QObject {
    Q_OBJECT
public:
    // dialogParent owns the dialog while it is shown (it may be null).
    TCertificatePrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent = nullptr);
    ~TCertificatePrompts() override;

    // Wires one page's certificate errors and client-certificate requests.
    void attach(QWebEnginePage *page);

    // Adds the client certificates found in folder to the profile's store: PKCS#12 files (.p12,
    // .pfx) without a password, and PEM pairs, a certificate file NAME.crt, NAME.cer or NAME.pem
    // with its unencrypted private key in NAME.key (or, failing that, in the certificate file
    // itself). Files that cannot be used are skipped with a log line. Returns how many were added.
    int loadCertificateFolder(const QString &folder);
    // "certs" beside the executable.
    static QString defaultCertificateFolder();

    void Chromium1CertificateError(const QWebEngineCertificateError &certError);
    void Chromium1SelectClientCertificate(QWebEnginePage *page, QWebEngineClientCertificateSelection selection);
    void SelectCertMsg();
    // Answers a request still waiting with no certificate and forgets it; the main window calls
    // it when it closes.
    void ClearCertificates();

    bool hasPendingRequest() const { return FSelectCertCallback.has_value() || m_form; }

    static QString certificateErrorLine(int certError, const QUrl &requestUrl);
    static QString certificateLine(const QSslCertificate &certificate);

private:
    void pageDestroyed(QObject *page);
    void formFinished();
    void answer(QWebEngineClientCertificateSelection &selection, const QList<QSslCertificate> &certificates, int index);

    QWebEngineProfile *m_profile;
    QPointer<QWidget> m_dialogParent;

    // The request waiting for its dialog.
    std::optional<QWebEngineClientCertificateSelection> FSelectCertCallback;
    QList<QSslCertificate> FCertificates;
    QObject *m_pendingPage = nullptr; // compared only, never dereferenced

    // The request whose dialog is shown.
    QPointer<TSelectCertForm> m_form;
    std::optional<QWebEngineClientCertificateSelection> m_shownCallback;
    QList<QSslCertificate> m_shownCertificates;
    QObject *m_shownPage = nullptr;
};
