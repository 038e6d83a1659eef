#include "app/SettingsDialog.h"

#include "app/MonitorChoiceBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// Tahoma of pixels pixels at the default font (9 points, 12 pixels), growing with the user's font.
QFont tahoma(int pixels, bool bold)
{
    QFont f = QApplication::font();
    f.setFamily(QStringLiteral("Tahoma"));
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * pixels / 12.0);
    else
        f.setPixelSize(f.pixelSize() * pixels / 12);
    f.setBold(bold);
    return f;
}
} // namespace

SettingsDialog::SettingsDialog(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mainWindow(mainWindow)
{
    // 355 x 202 at the default font; the layouts make it as large as the user's font needs.
    setMinimumSize(355, 202);
    setFont(tahoma(11, false));

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(tahoma(13, true));

    auto *groupBox = new QGroupBox(QStringLiteral("Program Kısayolu"), panel);
    auto *label = new QLabel(QStringLiteral("CTRL + ALT + &harf:"), groupBox);
    label->setFont(tahoma(13, true));

    hotKeyLetterBox = new QComboBox(groupBox);
    hotKeyLetterBox->setEditable(false);
    hotKeyLetterBox->setFont(tahoma(16, false));
    hotKeyLetterBox->setAccessibleName(QStringLiteral("Program kısayolunun harfi"));
    label->setBuddy(hotKeyLetterBox);
    auto *keyRow = new QHBoxLayout(groupBox);
    keyRow->setContentsMargins(18, 18, 9, 18);
    keyRow->addWidget(label);
    keyRow->addWidget(hotKeyLetterBox, 1);

    monitorChoiceBox = new MonitorChoiceBox(panel);

    saveButton = new QPushButton(QStringLiteral("&Kaydet"), panel);
    saveButton->setCursor(Qt::PointingHandCursor);
    saveButton->setFont(tahoma(19, true));
    saveButton->setDefault(true);
    saveButton->setMinimumHeight(47);
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::saveRequested);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 16, 22, 16);
    column->addWidget(groupBox);
    column->addWidget(monitorChoiceBox);
    column->addWidget(saveButton);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    setSizeGripEnabled(false);
    layout()->setSizeConstraint(QLayout::SetMinimumSize);

    initialize();
    hotKeyLetterBox->setFocus();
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
