/*
 * Builds the two pages of settings widgets in code and describes the settings in m_fields, whose
 * show and value functions turn a widget's state into the stored text and back. The constructor's
 * order matters: both pages, with their editors and lock notes, must exist before bindFields
 * copies the widget pointers into that table. The dialog stores no setting itself: both Save
 * buttons only emit saveRequested, and the listener reads the fields. Locking goes through
 * m_lockNotes, keyed by editor, where the note's own hidden state is the record of the lock.
 */
#include "app/SettingsDialog.h"

#include "app/MonitorChoiceBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {
// Tahoma of pixels pixels at the default font (9 points, 12 pixels), growing with the user's font.
QFont tahoma(int pixels, bool bold)
{
    // Scales from a base of 12: with a 9 point application font, 16 gives 12 points, and 12 would
    // give the user's own size.
    QFont f = QApplication::font();
    f.setFamily(QStringLiteral("Tahoma"));
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead, in
    // whole numbers: 11 of a 15 pixel font gives 13.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * pixels / 12.0);
    else
        f.setPixelSize(f.pixelSize() * pixels / 12);
    f.setBold(bold);
    return f;
}

// The panel owns the button; the caller still has to connect its click and place it in a layout.
QPushButton *saveButtonOn(QWidget *panel)
{
    auto *button = new QPushButton(SettingsDialog::tr("&Kaydet"), panel);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(tahoma(19, true));
    button->setMinimumHeight(47);
    return button;
}

// The order of the calls gives the pages their index: the program page is 0 and the notifications
// page 1, the numbers that the show functions and showEditor use.
QFrame *pagePanel(QStackedWidget *pages)
{
    auto *panel = new QFrame(pages);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(tahoma(13, true));
    pages->addWidget(panel);
    return panel;
}
} // namespace

SettingsDialog::SettingsDialog(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Program Ayarları"));
    setMinimumSize(355, 202);
    setFont(tahoma(11, false));
    pages = new QStackedWidget(this);
    QFrame *panel = pagePanel(pages);

    auto *groupBox = new QGroupBox(tr("Program Kısayolu"), panel);
    auto *label = new QLabel(tr("CTRL + ALT + &harf:"), groupBox);
    label->setFont(tahoma(13, true));
    hotKeyLetterBox = new QComboBox(groupBox);
    hotKeyLetterBox->setEditable(false);
    hotKeyLetterBox->setFont(tahoma(16, false));
    hotKeyLetterBox->setAccessibleName(tr("Program kısayolunun harfi"));
    label->setBuddy(hotKeyLetterBox);
    // The way to the second page, in the group's free room.
    notificationsButton = new QPushButton(tr("&Bildirimler »"), groupBox);
    notificationsButton->setFont(tahoma(11, false));
    // Push buttons in a dialog are auto-default and take over Enter while they have the focus;
    // with that off, Enter still goes to the Save button.
    notificationsButton->setAutoDefault(false);
    connect(notificationsButton, &QPushButton::clicked, this, &SettingsDialog::showNotificationsPage);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(label);
    keyRow->addWidget(hotKeyLetterBox, 1);
    keyRow->addWidget(lockNoteFor(hotKeyLetterBox, groupBox));
    auto *group = new QVBoxLayout(groupBox);
    group->setContentsMargins(18, 18, 9, 9);
    group->addLayout(keyRow);
    group->addWidget(notificationsButton, 0, Qt::AlignRight);

    saveButton = saveButtonOn(panel);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &SettingsDialog::saveRequested);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 16, 22, 16);
    column->addWidget(groupBox);
    column->addWidget(saveButton);

    buildNotificationsPage();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages);
    setSizeGripEnabled(false);
    // Under the default constraint an explicit minimum size wins over the layout's. This one lets
    // the layout set the minimum, so a larger font makes the dialog grow instead of cutting off
    // its contents.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);

    // The letters must be in the box before a field's show looks one up there.
    initialize();
    bindFields();
    hotKeyLetterBox->setFocus();
}

// The editor pointers are copied into the table here, so a widget created after this call would
// leave a null pointer in its field.
void SettingsDialog::bindFields()
{
    using settings::Setting;
    // Makes the value function of a number field: " 060 " gives "60", while "1m", an empty box or
    // a number too large for int comes back as trimmed text.
    const auto number = [](QLineEdit *edit) {
        return [edit] {
            // A number is saved as the program reads it; anything else as typed, for the check before a save.
            const QString text = edit->text().trimmed();
            bool ok = false;
            const int n = text.toInt(&ok);
            return ok ? QString::number(n) : text;
        };
    };
    m_fields = {
        {.setting = Setting::HotKeyLetter,
         .editor = hotKeyLetterBox,
         .what = tr("Program kısayolu"),
         .show =
             [this](const QString &v) {
                 // MatchFixedString ignores case, so a stored "k" selects K. A text without an
                 // entry gives index -1, which clears the selection, and value then returns an
                 // empty text.
                 hotKeyLetterBox->setCurrentIndex(hotKeyLetterBox->findText(v, Qt::MatchFixedString));
             },
         .value = [this] { return hotKeyLetterBox->currentIndex() >= 0 ? hotKeyLetterBox->currentText() : QString(); }},
        {.setting = Setting::AwaySeconds,
         .editor = awaySecondsEdit,
         .what = tr("Boşta sayılma süresi"),
         .show = [this](const QString &v) { awaySecondsEdit->setText(v); },
         .value = number(awaySecondsEdit)},
        {.setting = Setting::RepeatSeconds,
         .editor = repeatSecondsEdit,
         .what = tr("Uyarı tekrarı"),
         .show = [this](const QString &v) { repeatSecondsEdit->setText(v); },
         .value = number(repeatSecondsEdit)},
        {.setting = Setting::QuietLetsCustomersRing,
         .editor = quietCustomersBox,
         .what = tr("Sessiz modda müşteri bildirimleri"),
         .show = [this](const QString &v) { quietCustomersBox->setChecked(v == u"1"); },
         .value = [this] { return quietCustomersBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }},
        {.setting = Setting::PopupScreen,
         .editor = monitorChoiceBox,
         .what = tr("Bildirim ekranı"),
         .show = [this](const QString &v) { monitorChoiceBox->setChoice(notify::popupScreenFrom(v)); },
         .value = [this] { return notify::popupScreenValue(monitorChoiceBox->choice()); }},
    };
}

// Creates the note hidden and registers it; the caller places it. Call it once per editor: a
// second note would replace the first in the hash, and setLocked could no longer reach that one.
QLabel *SettingsDialog::lockNoteFor(QWidget *editor, QWidget *parent)
{
    auto *note = new QLabel(tr("Yöneticiniz tarafından ayarlandı"), parent);
    note->setFont(tahoma(10, false));
    note->setObjectName(QStringLiteral("LockNote"));
    note->hide();
    m_lockNotes.insert(editor, note);
    return note;
}

void SettingsDialog::setLocked(const Field &field, bool locked)
{
    field.editor->setEnabled(!locked);
    if (QLabel *note = m_lockNotes.value(field.editor)) note->setVisible(locked);
}

// Asks isHidden, not isVisible: a note on the page behind, or in a dialog not yet open, is not
// visible although its field is locked.
bool SettingsDialog::isLocked(const Field &field) const
{
    const QLabel *note = m_lockNotes.value(field.editor);
    return note && !note->isHidden();
}

QLabel *SettingsDialog::lockNote(settings::Setting setting) const
{
    for (const Field &field : m_fields)
        if (field.setting == setting) return m_lockNotes.value(field.editor);
    return nullptr;
}

void SettingsDialog::showEditor(QWidget *editor)
{
    if (pages->widget(1)->isAncestorOf(editor))
        showNotificationsPage();
    else
        showProgramPage();
    // Comes after the page change, because both page functions move the focus to an editor of
    // their own. The selected text is then replaced by typing.
    editor->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) edit->selectAll();
}

void SettingsDialog::buildNotificationsPage()
{
    QFrame *panel = pagePanel(pages);
    auto *groupBox = new QGroupBox(tr("Bildirimler"), panel);
    auto *form = new QFormLayout;
    // edit refers to the member pointer itself, so the call both creates the line edit and sets
    // the member that bindFields reads later.
    const auto row = [&](const QString &text, QLineEdit *&edit) {
        auto *label = new QLabel(text, groupBox);
        label->setFont(tahoma(11, false));
        edit = new QLineEdit(groupBox);
        edit->setFont(tahoma(12, false));
        label->setBuddy(edit);
        auto *field = new QHBoxLayout;
        field->addWidget(edit, 1);
        field->addWidget(lockNoteFor(edit, groupBox));
        form->addRow(label, field);
    };
    row(tr("&Boşta sayılma süresi (sn):"), awaySecondsEdit);
    row(tr("&Uyarı tekrarı (sn):"), repeatSecondsEdit);
    quietCustomersBox = new QCheckBox(tr("Sessiz &modda müşteri bildirimleri çalsın"), groupBox);
    quietCustomersBox->setFont(tahoma(11, false));
    backButton = new QPushButton(tr("« &Program"), groupBox);
    backButton->setFont(tahoma(10, false));
    backButton->setAutoDefault(false);
    connect(backButton, &QPushButton::clicked, this, &SettingsDialog::showProgramPage);
    auto *group = new QVBoxLayout(groupBox);
    group->setContentsMargins(10, 14, 9, 6);
    group->addLayout(form);
    auto *quietRow = new QHBoxLayout;
    quietRow->addWidget(quietCustomersBox, 1);
    quietRow->addWidget(lockNoteFor(quietCustomersBox, groupBox));
    group->addLayout(quietRow);
    group->addWidget(backButton, 0, Qt::AlignLeft);

    monitorChoiceBox = new MonitorChoiceBox(panel);

    notificationsSaveButton = saveButtonOn(panel);
    connect(notificationsSaveButton, &QPushButton::clicked, this, &SettingsDialog::saveRequested);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 8, 22, 16);
    column->addWidget(groupBox);
    column->addWidget(monitorChoiceBox);
    // The choice box fills the width of the column, so its note stands below it at the right.
    column->addWidget(lockNoteFor(monitorChoiceBox, panel), 0, Qt::AlignRight);
    column->addWidget(notificationsSaveButton);
}

void SettingsDialog::showNotificationsPage()
{
    // Enter presses the dialog's default button only while that button is visible, so the default
    // moves to the Save button of the page being shown.
    pages->setCurrentIndex(1);
    saveButton->setDefault(false);
    notificationsSaveButton->setDefault(true);
    awaySecondsEdit->setFocus();
}

// Undoes showNotificationsPage. The constructor need not call it, since the first page added is
// the current one and its Save button is already the default.
void SettingsDialog::showProgramPage()
{
    pages->setCurrentIndex(0);
    notificationsSaveButton->setDefault(false);
    saveButton->setDefault(true);
    hotKeyLetterBox->setFocus();
}

void SettingsDialog::initialize()
{
    // Offers the 26 letters A to Z only; Turkish letters such as Ç or Ş have no entry.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        hotKeyLetterBox->addItem(QString(QChar(c)));
}

} // namespace app
