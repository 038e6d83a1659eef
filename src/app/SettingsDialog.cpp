#include "app/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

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

    pages = new QStackedWidget(this);
    pages->setGeometry(0, 0, 355, 202);
    auto *panel = new QFrame(pages);
    pages->addWidget(panel);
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

    // The way to the second page, in the free room of the group.
    notificationsButton = new QPushButton(QStringLiteral("Bildirimler »"), groupBox);
    notificationsButton->setGeometry(190, 68, 111, 25);
    notificationsButton->setFont(tahoma(11, false));
    notificationsButton->setAutoDefault(false);
    connect(notificationsButton, &QPushButton::clicked, this, &SettingsDialog::showNotificationsPage);

    buildNotificationsPage();
    initialize();
}

void SettingsDialog::buildNotificationsPage()
{
    auto *panel = new QFrame(pages);
    pages->addWidget(panel);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(tahoma(13, true));

    auto *groupBox = new QGroupBox(QStringLiteral("Bildirimler"), panel);
    groupBox->setGeometry(22, 8, 310, 122);
    const auto row = [&](int y, const QString &text, QLineEdit *&edit) {
        auto *label = new QLabel(text, groupBox);
        label->setGeometry(10, y, 200, 20);
        label->setFont(tahoma(11, false));
        edit = new QLineEdit(groupBox);
        edit->setGeometry(215, y - 2, 85, 24);
        edit->setFont(tahoma(12, false));
        label->setBuddy(edit);
    };
    row(24, QStringLiteral("Boşta sayılma süresi (sn):"), awaySecondsEdit);
    row(52, QStringLiteral("Uyarı tekrarı (sn):"), repeatSecondsEdit);
    quietCustomersBox = new QCheckBox(QStringLiteral("Sessiz modda müşteri bildirimleri çalsın"), groupBox);
    quietCustomersBox->setGeometry(10, 80, 290, 20);
    quietCustomersBox->setFont(tahoma(11, false));

    backButton = new QPushButton(QStringLiteral("« Program"), groupBox);
    backButton->setGeometry(10, 100, 90, 20);
    backButton->setFont(tahoma(10, false));
    backButton->setAutoDefault(false);
    connect(backButton, &QPushButton::clicked, this, &SettingsDialog::showProgramPage);

    notificationsSaveButton = new QPushButton(QStringLiteral("Kaydet"), panel);
    notificationsSaveButton->setGeometry(22, 138, 310, 47);
    notificationsSaveButton->setCursor(Qt::PointingHandCursor);
    notificationsSaveButton->setFont(tahoma(19, true));
    connect(notificationsSaveButton, &QPushButton::clicked, this, &SettingsDialog::saveRequested);
}

void SettingsDialog::showNotificationsPage()
{
    pages->setCurrentIndex(1);
    saveButton->setDefault(false);
    notificationsSaveButton->setDefault(true);
    awaySecondsEdit->setFocus();
}

void SettingsDialog::showProgramPage()
{
    pages->setCurrentIndex(0);
    notificationsSaveButton->setDefault(false);
    saveButton->setDefault(true);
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
