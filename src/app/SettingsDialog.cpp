#include "app/SettingsDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace app {

namespace {
QFont tahoma(int pixels, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

SettingsDialog::SettingsDialog(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mainWindow(mainWindow)
{
    setFixedSize(355, 202);
    setFont(tahoma(11, false));

    auto *panel = new QFrame(this);
    panel->setGeometry(0, 0, 355, 202);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(tahoma(13, true));

    auto *groupBox = new QGroupBox(QStringLiteral("Program Kısayolu"), panel);
    groupBox->setGeometry(22, 16, 310, 105);

    auto *label = new QLabel(QStringLiteral("CTRL + ALT +"), groupBox);
    label->setGeometry(18, 33, 89 + 10, 16 + 4);
    label->setFont(tahoma(13, true));

    hotKeyLetterBox = new QComboBox(groupBox);
    hotKeyLetterBox->setGeometry(126, 28, 175, 27);
    hotKeyLetterBox->setEditable(false);
    hotKeyLetterBox->setFont(tahoma(16, false));

    saveButton = new QPushButton(QStringLiteral("Kaydet"), panel);
    saveButton->setGeometry(22, 138, 310, 47);
    saveButton->setCursor(Qt::PointingHandCursor);
    saveButton->setFont(tahoma(19, true));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::saveRequested);

    initialize();
}

void SettingsDialog::initialize()
{
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        hotKeyLetterBox->addItem(QString(QChar(c)));
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    onShown();
}

void SettingsDialog::onShown()
{
    if (m_mainWindow) setWindowTitle(m_mainWindow->windowTitle());
}

} // namespace app
