#include "prompts/SelectCertForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

TSelectCertForm::TSelectCertForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    FormCreate();
}

TSelectCertForm::~TSelectCertForm()
{
    FormDestroy();
}

void TSelectCertForm::FormCreate()
{
    FSelected = -1;
    setWindowTitle(QStringLiteral("Select a certificate"));
    setSizeGripEnabled(true);
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QFont().family()});
    font.setPixelSize(12);
    setFont(font);

    auto *certificatesPnl = new QWidget(this);
    certificatesPnl->setObjectName(QStringLiteral("CertificatesPnl"));
    auto *certificatesLayout = new QVBoxLayout(certificatesPnl);
    certificatesLayout->setContentsMargins(10, 10, 10, 10);
    m_certificatesLb = new QListWidget(certificatesPnl);
    m_certificatesLb->setObjectName(QStringLiteral("CertificatesLb"));
    m_certificatesLb->setSelectionMode(QAbstractItemView::SingleSelection);
    m_certificatesLb->setUniformItemSizes(true);
    certificatesLayout->addWidget(m_certificatesLb);

    auto *buttonPnl = new QWidget(this);
    buttonPnl->setObjectName(QStringLiteral("ButtonPnl"));
    buttonPnl->setFixedHeight(36);
    auto *buttonLayout = new QHBoxLayout(buttonPnl);
    buttonLayout->setContentsMargins(50, 0, 50, 10);
    m_selectBtn = new QPushButton(QStringLiteral("Select"), buttonPnl);
    m_selectBtn->setObjectName(QStringLiteral("SelectBtn"));
    m_selectBtn->setFixedSize(150, 26);
    m_selectBtn->setEnabled(false);
    m_cancelBtn = new QPushButton(QStringLiteral("Cancel"), buttonPnl);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setFixedSize(150, 26);
    buttonLayout->addWidget(m_selectBtn);
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(certificatesPnl, 1);
    layout->addWidget(buttonPnl);
    resize(612, 441);

    connect(m_certificatesLb, &QListWidget::itemSelectionChanged, this, &TSelectCertForm::CertificatesLbClick);
    connect(m_selectBtn, &QPushButton::clicked, this, &TSelectCertForm::SelectBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &TSelectCertForm::CancelBtnClick);
}

void TSelectCertForm::FormDestroy()
{
    FCertificates.clear();
}

void TSelectCertForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSelectCertForm::FormShow()
{
    m_certificatesLb->clear();
    const int itemHeight = 15;
    for (const QString &line : std::as_const(FCertificates)) {
        auto *item = new QListWidgetItem(line, m_certificatesLb);
        item->setSizeHint(QSize(m_certificatesLb->fontMetrics().horizontalAdvance(line) + 8, itemHeight));
    }
    CertificatesLbClick();
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TSelectCertForm::CertificatesLbClick()
{
    m_selectBtn->setEnabled(!m_certificatesLb->selectedItems().isEmpty());
}

void TSelectCertForm::SelectBtnClick()
{
    FSelected = m_certificatesLb->currentRow();
    if (m_certificatesLb->selectedItems().isEmpty()) FSelected = -1;
    accept();
}

void TSelectCertForm::CancelBtnClick()
{
    FSelected = -1;
    reject();
}
