/*
 * Shows the caller's text lines in a list and records which one was chosen. The constructor builds
 * and wires the widgets while there are no lines yet; they become list items when the dialog is
 * shown. Selection changes switch the Select button, and the button handlers store the index
 * before they end the dialog, so code that reacts to its finished signal reads a settled value.
 */
#include "prompts/CertificateDialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace prompts {

CertificateDialog::CertificateDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    initialize();
}

CertificateDialog::~CertificateDialog()
{
    release();
}

void CertificateDialog::initialize()
{
    // Escape and the close box do not pass through onCancel; in a new dialog they read as no
    // choice because of this starting value.
    m_selected = -1;
    setWindowTitle(tr("Select a certificate"));
    setSizeGripEnabled(true);
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QFont().family()});
    font.setPixelSize(12);
    setFont(font);

    auto *certificatesPnl = new QWidget(this);
    certificatesPnl->setObjectName(QStringLiteral("CertificatesPnl"));
    auto *certificatesLayout = new QVBoxLayout(certificatesPnl);
    certificatesLayout->setContentsMargins(10, 10, 10, 10);
    m_certificateList = new QListWidget(certificatesPnl);
    m_certificateList->setObjectName(QStringLiteral("CertificatesLb"));
    m_certificateList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_certificateList->setUniformItemSizes(true);
    certificatesLayout->addWidget(m_certificateList);

    auto *buttonPnl = new QWidget(this);
    buttonPnl->setObjectName(QStringLiteral("ButtonPnl"));
    // The 36 pixels less the bottom margin of 10 leave 26, exactly the height of the buttons.
    buttonPnl->setFixedHeight(36);
    auto *buttonLayout = new QHBoxLayout(buttonPnl);
    buttonLayout->setContentsMargins(50, 0, 50, 10);
    m_selectButton = new QPushButton(tr("Select"), buttonPnl);
    m_selectButton->setObjectName(QStringLiteral("SelectBtn"));
    m_selectButton->setFixedSize(150, 26);
    m_selectButton->setEnabled(false);
    m_cancelButton = new QPushButton(tr("Cancel"), buttonPnl);
    m_cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelButton->setFixedSize(150, 26);
    buttonLayout->addWidget(m_selectButton);
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(certificatesPnl, 1);
    layout->addWidget(buttonPnl);
    resize(612, 441);

    connect(m_certificateList, &QListWidget::itemSelectionChanged, this, &CertificateDialog::onListClicked);
    connect(m_selectButton, &QPushButton::clicked, this, &CertificateDialog::onSelect);
    connect(m_cancelButton, &QPushButton::clicked, this, &CertificateDialog::onCancel);
}

void CertificateDialog::release()
{
    m_certificates.clear();
}

void CertificateDialog::showEvent(QShowEvent *event)
{
    // The lines are read at this point, so whatever the caller adds after showing the dialog does
    // not appear.
    onShown();
    QDialog::showEvent(event);
}

void CertificateDialog::onShown()
{
    // Showing the dialog again starts from an empty list, so the lines do not double.
    m_certificateList->clear();
    const int itemHeight = 15;
    for (const QString &line : std::as_const(m_certificates)) {
        auto *item = new QListWidgetItem(line, m_certificateList);
        item->setSizeHint(QSize(m_certificateList->fontMetrics().horizontalAdvance(line) + 8, itemHeight));
    }
    // Called directly because refilling a list without a selection need not emit a selection
    // change, and the button must match the list either way.
    onListClicked();
    // Centres on the parent's screen, or on the primary one without a parent; with no screen at
    // all the position is left alone.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void CertificateDialog::onListClicked()
{
    m_selectButton->setEnabled(!m_certificateList->selectedItems().isEmpty());
}

void CertificateDialog::onSelect()
{
    m_selected = m_certificateList->currentRow();
    // The current row is the keyboard position and can exist without being selected, so an empty
    // selection overrides it. This must come before accept(), whose finished signal makes
    // CertificatePrompts read the index.
    if (m_certificateList->selectedItems().isEmpty()) m_selected = -1;
    accept();
}

void CertificateDialog::onCancel()
{
    m_selected = -1;
    reject();
}

} // namespace prompts
