/*
 * Builds a labelled combo box whose entries carry their PopupScreen value as data, so that the
 * choice is read and set by that value and not by an entry's text or position.
 */
#include "app/MonitorChoiceBox.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

MonitorChoiceBox::MonitorChoiceBox(QWidget *parent) : QGroupBox(tr("Bildirim Ekranı"), parent)
{
    auto *label = new QLabel(tr("Bildirimler &hangi ekranda gösterilsin:"), this);
    m_box = new QComboBox(this);
    m_box->addItem(QStringLiteral("Birincil ekran"), int(notify::PopupScreen::Primary));
    m_box->addItem(tr("Program penceresinin bulunduğu ekran"), int(notify::PopupScreen::MainWindow));
    m_box->addItem(tr("Farenin bulunduğu ekran"), int(notify::PopupScreen::Mouse));
    m_box->setAccessibleName(tr("Bildirim ekranı"));
    label->setBuddy(m_box);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_box);
}

notify::PopupScreen MonitorChoiceBox::choice() const
{
    return static_cast<notify::PopupScreen>(m_box->currentData().toInt());
}

void MonitorChoiceBox::setChoice(notify::PopupScreen choice)
{
    // findData gives -1 for a value no entry holds; max turns that into 0, so the primary screen
    // is chosen rather than nothing.
    m_box->setCurrentIndex(std::max(0, m_box->findData(int(choice))));
}

} // namespace app
