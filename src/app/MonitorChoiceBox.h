#pragma once

#include "notify/PopupScreen.h"

#include <QGroupBox>

class QComboBox;

namespace app {

// The choice of the monitor the pop-ups show on, as a box of its own that any page of the settings
// dialog can hold.
class MonitorChoiceBox : public QGroupBox {
    Q_OBJECT
public:
    explicit MonitorChoiceBox(QWidget *parent = nullptr);

    notify::PopupScreen choice() const;
    void setChoice(notify::PopupScreen choice);
    QComboBox *comboBox() const { return m_box; }

private:
    QComboBox *m_box = nullptr;
};

} // namespace app
