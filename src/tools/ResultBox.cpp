/*
 * Opens small dialogs for showing a result or asking for a line of text. Both calls return at
 * once, the dialogs delete themselves when closed, and an answer comes back through done.
 */
#include "tools/ResultBox.h"

#include "tools/devtools/DevToolsResults.h"

#include <QInputDialog>
#include <QScreen>

namespace tools {

void showResultBox(QWidget *parent, const QString &text, const QString &objectName, QMessageBox::Icon icon)
{
    auto *box = new QMessageBox(icon, DevToolsResults::title(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(objectName);
    box->open();
    // The screen's own offset is included: with an area of 1920 by 1040 starting at x 1920, a box
    // of 400 by 200 goes to 2680,420.
    if (const QScreen *screen = box->screen()) box->move(screen->availableGeometry().center() - box->rect().center());
}

void askText(QWidget *parent, const QString &title, const QString &label, const QString &text, QObject *context,
             std::function<void(bool, const QString &)> done)
{
    auto *dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("inputBox"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextValue(text);
    dialog->setWindowModality(Qt::ApplicationModal);
    // A cancelled dialog also calls done, with false and the text as it stood.
    QObject::connect(dialog, &QDialog::finished, context,
                     [dialog, done](int result) { done(result == QDialog::Accepted, dialog->textValue()); });
    dialog->open();
}

} // namespace tools
