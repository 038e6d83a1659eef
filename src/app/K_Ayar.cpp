/*
 * Builds a small fixed-size dialog in which the user picks one letter from a list and presses a
 * button. The dialog neither reads nor writes the setting: the main window selects the saved
 * letter after construction, and saves and closes on SaveRequested. The list is therefore filled
 * in the constructor, before the caller looks a letter up in it.
 */
#include "app/K_Ayar.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Becomes null by itself when the closed dialog is deleted, which lets the main window open a new
// one.
QPointer<TK_Ayar> K_Ayar;

namespace {
QFont tahoma(int pixels, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}
} // namespace

TK_Ayar::TK_Ayar(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mainWindow(mainWindow)
{
    setFixedSize(355, 202);
    setFont(tahoma(11, false));

    auto *PnlGirisBilgi = new QFrame(this);
    PnlGirisBilgi->setGeometry(0, 0, 355, 202);
    PnlGirisBilgi->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PnlGirisBilgi->setFont(tahoma(13, true));

    auto *GroupBox1 = new QGroupBox(QStringLiteral("Program Kısayolu"), PnlGirisBilgi);
    GroupBox1->setGeometry(22, 16, 310, 105);

    auto *Label1 = new QLabel(QStringLiteral("CTRL + ALT +"), GroupBox1);
    Label1->setGeometry(18, 33, 89 + 10, 16 + 4);
    Label1->setFont(tahoma(13, true));

    CmbProgramKisayol = new QComboBox(GroupBox1);
    CmbProgramKisayol->setGeometry(126, 28, 175, 27);
    CmbProgramKisayol->setEditable(false);
    CmbProgramKisayol->setFont(tahoma(16, false));

    BtnKaydet = new QPushButton(QStringLiteral("Kaydet"), PnlGirisBilgi);
    BtnKaydet->setGeometry(22, 138, 310, 47);
    BtnKaydet->setCursor(Qt::PointingHandCursor);
    BtnKaydet->setFont(tahoma(19, true));
    BtnKaydet->setDefault(true);
    connect(BtnKaydet, &QPushButton::clicked, this, &TK_Ayar::SaveRequested);

    FormCreate();
}

void TK_Ayar::FormCreate()
{
    // Index 0 is A and index 25 is Z; a saved letter outside this range is not found and leaves
    // the box without a selection.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        CmbProgramKisayol->addItem(QString(QChar(c)));
}

void TK_Ayar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TK_Ayar::FormShow()
{
    // Copied at each showing, so the dialog carries the main window's current caption.
    if (m_mainWindow) setWindowTitle(m_mainWindow->windowTitle());
}
