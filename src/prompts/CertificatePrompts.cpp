#include "prompts/CertificatePrompts.h"

#include "prompts/SelectCertForm.h"

#include <QCoreApplication>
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

Q_LOGGING_CATEGORY(lcCertificates, "velmora.certificates", QtInfoMsg)

namespace {

QSslKey readPrivateKey(const QByteArray &pem)
{
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    return {};
}

} // namespace

TCertificatePrompts::TCertificatePrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_profile(profile), m_dialogParent(dialogParent)
{
}

TCertificatePrompts::~TCertificatePrompts()
{
    ClearCertificates();
}

void TCertificatePrompts::attach(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::certificateError, this, &TCertificatePrompts::Chromium1CertificateError);
    connect(page, &QWebEnginePage::selectClientCertificate, this,
            [this, page](QWebEngineClientCertificateSelection selection) {
                Chromium1SelectClientCertificate(page, std::move(selection));
            });
    connect(page, &QObject::destroyed, this, &TCertificatePrompts::pageDestroyed);
}

QString TCertificatePrompts::defaultCertificateFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/certs");
}

int TCertificatePrompts::loadCertificateFolder(const QString &folder)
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
            const QList<QSslCertificate> chain = QSslCertificate::fromData(data, QSsl::Pem);
            if (chain.isEmpty() || chain.first().isNull()) {
                qCWarning(lcCertificates).noquote() << "Client certificate skipped, no PEM certificate in:" << path;
                continue;
            }
            certificate = chain.first();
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

QString TCertificatePrompts::certificateErrorLine(int certError, const QUrl &requestUrl)
{
    return QStringLiteral("Certificate error code:") + QString::number(certError) + QStringLiteral(" - URL:") +
           requestUrl.toString();
}

QString TCertificatePrompts::certificateLine(const QSslCertificate &certificate)
{
    return certificate.subjectDisplayName() + QStringLiteral(" - ") + QStringLiteral("Valid until : ") +
           QLocale().toString(certificate.expiryDate().toLocalTime().date(), QLocale::ShortFormat);
}

void TCertificatePrompts::Chromium1CertificateError(const QWebEngineCertificateError &certError)
{
    qCInfo(lcCertificates).noquote() << certificateErrorLine(int(certError.type()), certError.url());
    // Refused here and now; the user is never asked.
    QWebEngineCertificateError refused = certError;
    refused.rejectCertificate();
}

void TCertificatePrompts::Chromium1SelectClientCertificate(QWebEnginePage *page,
                                                           QWebEngineClientCertificateSelection selection)
{
    if (selection.certificates().isEmpty()) {
        selection.selectNone();
        return;
    }
    // A newer request takes the place of one not shown yet; the older one goes on without a certificate.
    if (FSelectCertCallback) FSelectCertCallback->selectNone();
    FSelectCertCallback = std::move(selection);
    FCertificates = FSelectCertCallback->certificates();
    m_pendingPage = page;
    QMetaObject::invokeMethod(this, &TCertificatePrompts::SelectCertMsg, Qt::QueuedConnection);
}

void TCertificatePrompts::SelectCertMsg()
{
    if (FCertificates.isEmpty() || !FSelectCertCallback) return;
    // One dialog at a time; a request that arrives meanwhile is shown after it.
    if (m_form) return;

    m_shownCallback = std::move(FSelectCertCallback);
    m_shownCertificates = std::move(FCertificates);
    m_shownPage = m_pendingPage;
    FSelectCertCallback.reset();
    FCertificates.clear();
    m_pendingPage = nullptr;

    m_form = new TSelectCertForm(m_dialogParent);
    for (const QSslCertificate &certificate : std::as_const(m_shownCertificates))
        m_form->Certificates().append(certificateLine(certificate));
    m_form->setWindowModality(Qt::ApplicationModal);
    // Modal, without a nested event loop: the answer goes out when the dialog finishes.
    connect(m_form, &QDialog::finished, this, &TCertificatePrompts::formFinished);
    m_form->show();
}

void TCertificatePrompts::formFinished()
{
    if (!m_form) return;
    TSelectCertForm *form = m_form;
    m_form = nullptr;
    if (m_shownCallback) answer(*m_shownCallback, m_shownCertificates, form->Selected());
    m_shownCallback.reset();
    m_shownCertificates.clear();
    m_shownPage = nullptr;
    form->deleteLater();
    if (FSelectCertCallback) QMetaObject::invokeMethod(this, &TCertificatePrompts::SelectCertMsg, Qt::QueuedConnection);
}

void TCertificatePrompts::answer(QWebEngineClientCertificateSelection &selection,
                                 const QList<QSslCertificate> &certificates, int index)
{
    if (index >= 0 && index < certificates.size())
        selection.select(certificates.at(index));
    else
        selection.selectNone();
}

void TCertificatePrompts::pageDestroyed(QObject *page)
{
    if (FSelectCertCallback && m_pendingPage == page) {
        FSelectCertCallback->selectNone();
        FSelectCertCallback.reset();
        FCertificates.clear();
        m_pendingPage = nullptr;
    }
    // Closing the dialog answers its request with none.
    if (m_form && m_shownPage == page) m_form->reject();
}

void TCertificatePrompts::ClearCertificates()
{
    if (FSelectCertCallback) FSelectCertCallback->selectNone();
    FSelectCertCallback.reset();
    FCertificates.clear();
    m_pendingPage = nullptr;
    if (m_form) {
        disconnect(m_form, &QDialog::finished, this, &TCertificatePrompts::formFinished);
        m_form->close();
        m_form->deleteLater();
        m_form = nullptr;
    }
    if (m_shownCallback) m_shownCallback->selectNone();
    m_shownCallback.reset();
    m_shownCertificates.clear();
    m_shownPage = nullptr;
}
