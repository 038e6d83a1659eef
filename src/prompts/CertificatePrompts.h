#pragma once

#include "prompts/CertificateDialog.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>

#include <memory>

class QUrl;
class QWebEngineCertificateError;
class QWebEngineClientCertificateSelection;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace prompts {

Q_DECLARE_LOGGING_CATEGORY(lcCertificates)

// The browser's certificate questions: server certificates that fail validation are logged and
// refused without asking anyone; a server's request for a client certificate is kept and answered
// from the event loop after the user has picked one in CertificateDialog, or none.
//
// The engine offers only the certificates of the profile's client-certificate store, so the
// user's certificates are loaded into it from a folder at start (loadCertificateFolder).
// Every request is answered exactly once: with the chosen certificate, or with none after Cancel,
// when a newer request replaces it, when its page goes away, or at clearCertificates.
class CertificatePrompts : public QObject {
    Q_OBJECT
public:
    // dialogParent owns the dialog while it is shown (it may be null).
    CertificatePrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent = nullptr);
    ~CertificatePrompts() override;

    // Wires one page's certificate errors and client-certificate requests.
    void attach(QWebEnginePage *page);

    // Adds the client certificates found in folder to the profile's store: PKCS#12 files (.p12,
    // .pfx) without a password, and PEM pairs, a certificate file NAME.crt, NAME.cer or NAME.pem
    // with its unencrypted private key in NAME.key (or, failing that, in the certificate file
    // itself). Files that cannot be used are skipped with a log line. Returns how many were added.
    int loadCertificateFolder(const QString &folder);
    // The user's "certs" folder (settings::ProgramFiles).
    static QString defaultCertificateFolder();

    void onCertificateError(const QWebEngineCertificateError &certError);
    void onSelectClientCertificate(QWebEnginePage *page, QWebEngineClientCertificateSelection selection);
    void showCertificateDialog();
    // Answers a request still waiting with no certificate and forgets it; the main window calls
    // it when it closes.
    void clearCertificates();

    bool hasPendingRequest() const { return m_selection || m_form; }

    static QString certificateErrorLine(int certError, const QUrl &requestUrl);
    static QString certificateLine(const QSslCertificate &certificate);

private:
    void pageDestroyed(QObject *page);
    void formFinished();
    void answer(QWebEngineClientCertificateSelection &selection, const QList<QSslCertificate> &certificates, int index);

    QWebEngineProfile *m_profile;
    QPointer<QWidget> m_dialogParent;

    // The request waiting for its dialog.
    std::unique_ptr<QWebEngineClientCertificateSelection> m_selection;
    QList<QSslCertificate> m_certificates;
    QObject *m_pendingPage = nullptr; // compared only, never dereferenced

    // The request whose dialog is shown.
    QPointer<CertificateDialog> m_form;
    std::unique_ptr<QWebEngineClientCertificateSelection> m_shownCallback;
    QList<QSslCertificate> m_shownCertificates;
    QObject *m_shownPage = nullptr;
};

} // namespace prompts
