#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tools {

// A tool's result in a box titled "Velmora Alarm", centred on its screen; it goes when closed.
void showResultBox(QWidget *parent, const QString &text, const QString &objectName,
                   QMessageBox::Icon icon = QMessageBox::NoIcon);

// Asks for one line of text in a modal box ("inputBox") without blocking; done(accepted, answer) follows
// (while context lives).
void askText(QWidget *parent, const QString &title, const QString &label, const QString &text, QObject *context,
             std::function<void(bool accepted, const QString &answer)> done);

} // namespace tools
