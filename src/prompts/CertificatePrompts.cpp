/*
 * Answers the certificate events of the pages attached to it. A validation error is refused on the
 * spot, while a client-certificate request passes through two places: waiting (m_selection,
 * m_certificates, m_pendingPage) and shown (m_shownCallback, m_shownCertificates, m_shownPage). A
 * queued call moves it from the first to the second when no dialog is open. The dialog's finished
 * signal then delivers the answer and, if another request has come in meanwhile, queues the next
 * move.
 */
#include "prompts/CertificatePrompts.h"

#include "prompts/CertificateDialog.h"
#include "settings/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSslKey>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

namespace prompts {

// Warnings on; the certificate-error line and the loaded certificates are information, off unless
// QT_LOGGING_RULES turns them on (velmora.certificates.info=true).
Q_LOGGING_CATEGORY(lcCertificates, "velmora.certificates", QtWarningMsg)

namespace {

// QSslKey has to be told the algorithm, so each is tried in turn: an EC key fails as RSA and is
// taken in the second round. No passphrase is supplied, so an encrypted key ends as a null key, as
// does unreadable data.
QSslKey readPrivateKey(const QByteArray &pem)
{
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    return {};
}

} // namespace

CertificatePrompts::CertificatePrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_profile(profile), m_dialogParent(dialogParent)
{
}

CertificatePrompts::~CertificatePrompts()
{
    clearCertificates();
}

void CertificatePrompts::attach(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::certificateError, this, &CertificatePrompts::onCertificateError);
    // The signal carries just the selection; the lambda adds the page, so that pageDestroyed can
    // later tell whose request it was.
    connect(page, &QWebEnginePage::selectClientCertificate, this,
            [this, page](QWebEngineClientCertificateSelection selection) {
                onSelectClientCertificate(page, std::move(selection));
            });
    connect(page, &QObject::destroyed, this, &CertificatePrompts::pageDestroyed);
}

QString CertificatePrompts::defaultCertificateFolder()
{
    return settings::ProgramFiles::current().certificateFolder();
}

// Looks in the folder itself, not in subfolders. A missing folder gives 0, and a file that fails
// does not stop the ones after it.
int CertificatePrompts::loadCertificateFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists()) return 0;
    QWebEngineClientCertificateStore *store = m_profile->clientCertificateStore();
    int added = 0;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.p12"), QStringLiteral("*.pfx"), QStringLiteral("*.crt"),
                           QStringLiteral("*.cer"), QStringLiteral("*.pem")},
                          QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcCertificates).noquote() << "Client certificate skipped, cannot read:" << path;
            continue;
        }
        // The name filters above ignore case, so ID.P12 is found too; lowering the suffix sends it
        // down the right branch.
        const QString suffix = info.suffix().toLower();
        QSslCertificate certificate;
        QSslKey key;
        if (suffix == QLatin1String("p12") || suffix == QLatin1String("pfx")) {
            if (!QSslCertificate::importPkcs12(&file, &key, &certificate) || certificate.isNull() || key.isNull()) {
                qCWarning(lcCertificates).noquote()
                    << "Client certificate skipped, not a PKCS#12 file without a password:" << path;
                continue;
            }
        } else {
            const QByteArray data = file.readAll();
            // Just PEM text is read here, so a .cer or .crt file in binary form yields an empty
            // list and is skipped. Of several certificates in one file, the first is used.
            const QList<QSslCertificate> chain = QSslCertificate::fromData(data, QSsl::Pem);
            if (chain.isEmpty() || chain.first().isNull()) {
                qCWarning(lcCertificates).noquote() << "Client certificate skipped, no PEM certificate in:" << path;
                continue;
            }
            certificate = chain.first();
            // Only the last suffix is replaced: site.test.crt looks for site.test.key. If that
            // file exists it decides alone; when it cannot be read or is encrypted, the
            // certificate file is not searched for a key instead.
            QFile keyFile(info.dir().filePath(info.completeBaseName() + QStringLiteral(".key")));
            if (keyFile.exists()) {
                if (keyFile.open(QIODevice::ReadOnly)) key = readPrivateKey(keyFile.readAll());
            } else {
                key = readPrivateKey(data);
            }
            if (key.isNull()) {
                qCWarning(lcCertificates).noquote()
                    << "Client certificate skipped, no readable unencrypted private key for:" << path;
                continue;
            }
        }
        store->add(certificate, key);
        ++added;
        qCInfo(lcCertificates).noquote() << "Client certificate loaded:" << certificate.subjectDisplayName() << "from"
                                         << path;
    }
    return added;
}

QString CertificatePrompts::certificateErrorLine(int certError, const QUrl &requestUrl)
{
    return QStringLiteral("Certificate error code:") + QString::number(certError) + QStringLiteral(" - URL:") +
           requestUrl.toString();
}

QString CertificatePrompts::certificateLine(const QSslCertificate &certificate)
{
    // The expiry is turned into local time before the date is taken, so 23:30 UTC shows as the
    // following day two hours further east.
    return certificate.subjectDisplayName() + QStringLiteral(" - ") + tr("Valid until : ") +
           QLocale().toString(certificate.expiryDate().toLocalTime().date(), QLocale::ShortFormat);
}

void CertificatePrompts::onCertificateError(const QWebEngineCertificateError &certError)
{
    qCInfo(lcCertificates).noquote() << certificateErrorLine(int(certError.type()), certError.url());
    // Refused here and now; the user is never asked.
    QWebEngineCertificateError refused = certError;
    // The parameter is const and refusing is not, hence the copy; both stand for the same error,
    // so the engine gets the refusal.
    refused.rejectCertificate();
}

void CertificatePrompts::onSelectClientCertificate(QWebEnginePage *page, QWebEngineClientCertificateSelection selection)
{
    // With nothing to choose from, the request is answered at once and no dialog appears.
    if (selection.certificates().isEmpty()) {
        selection.selectNone();
        return;
    }
    // A newer request takes the place of one not shown yet; the older one goes on without a certificate.
    if (m_selection) m_selection->selectNone();
    m_selection = std::make_unique<QWebEngineClientCertificateSelection>(std::move(selection));
    // Read from m_selection, because the parameter has just been moved from.
    m_certificates = m_selection->certificates();
    m_pendingPage = page;
    // Queued, so the engine's signal handler returns before the dialog is built. If several
    // requests arrive first, the earliest call takes the newest request and the later calls find
    // nothing to do.
    QMetaObject::invokeMethod(this, &CertificatePrompts::showCertificateDialog, Qt::QueuedConnection);
}

void CertificatePrompts::showCertificateDialog()
{
    if (m_certificates.isEmpty() || !m_selection) return;
    // One dialog at a time; a request that arrives meanwhile is shown after it.
    if (m_form) return;

    // Moving the request out frees the waiting place, so a new request cannot disturb the one the
    // user is looking at.
    m_shownCallback = std::move(m_selection);
    m_shownCertificates = std::move(m_certificates);
    m_shownPage = m_pendingPage;
    m_selection.reset();
    m_certificates.clear();
    m_pendingPage = nullptr;

    m_form = new CertificateDialog(m_dialogParent);
    // Lines and certificates must keep the same order, since the dialog reports just a row index.
    // They are added before show(), which is when the dialog reads them.
    for (const QSslCertificate &certificate : std::as_const(m_shownCertificates))
        m_form->certificates().append(certificateLine(certificate));
    m_form->setWindowModality(Qt::ApplicationModal);
    // Modal, without a nested event loop: the answer goes out when the dialog finishes.
    connect(m_form, &QDialog::finished, this, &CertificatePrompts::formFinished);
    m_form->show();
}

void CertificatePrompts::formFinished()
{
    if (!m_form) return;
    CertificateDialog *form = m_form;
    // Cleared before the answer goes out, so a repeated call returns at the top and cannot answer
    // twice.
    m_form = nullptr;
    if (m_shownCallback) answer(*m_shownCallback, m_shownCertificates, form->selected());
    m_shownCallback.reset();
    m_shownCertificates.clear();
    m_shownPage = nullptr;
    // This runs inside the dialog's own signal, so the dialog may only be deleted later, from the
    // event loop.
    form->deleteLater();
    // A request that came in during the dialog had its own queued call return early, so it needs a
    // fresh one.
    if (m_selection) QMetaObject::invokeMethod(this, &CertificatePrompts::showCertificateDialog, Qt::QueuedConnection);
}

void CertificatePrompts::answer(QWebEngineClientCertificateSelection &selection,
                                const QList<QSslCertificate> &certificates, int index)
{
    // With three certificates, 0 to 2 select one; -1 or 3 answers with none.
    if (index >= 0 && index < certificates.size())
        selection.select(certificates.at(index));
    else
        selection.selectNone();
}

// One page can own both the waiting and the shown request, so both are checked. Rejecting the
// dialog runs formFinished, which sends the answer and clears the shown state.
void CertificatePrompts::pageDestroyed(QObject *page)
{
    if (m_selection && m_pendingPage == page) {
        m_selection->selectNone();
        m_selection.reset();
        m_certificates.clear();
        m_pendingPage = nullptr;
    }
    // Closing the dialog answers its request with none.
    if (m_form && m_shownPage == page) m_form->reject();
}

void CertificatePrompts::clearCertificates()
{
    if (m_selection) m_selection->selectNone();
    m_selection.reset();
    m_certificates.clear();
    m_pendingPage = nullptr;
    if (m_form) {
        // Disconnected before closing so that formFinished does not run; the shown request is
        // answered further down instead. A second call, such as the destructor's after the main
        // window's, finds everything empty and does nothing.
        disconnect(m_form, &QDialog::finished, this, &CertificatePrompts::formFinished);
        m_form->close();
        m_form->deleteLater();
        m_form = nullptr;
    }
    if (m_shownCallback) m_shownCallback->selectNone();
    m_shownCallback.reset();
    m_shownCertificates.clear();
    m_shownPage = nullptr;
}

} // namespace prompts
