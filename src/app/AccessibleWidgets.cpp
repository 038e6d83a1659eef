#include "app/AccessibleWidgets.h"

#include "app/AccessibleComboBox.h"
#include "app/AccessibleTextField.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace app {
namespace {

// Asked for each class of an object's hierarchy, most derived first (the factory installed last is asked
// first): the program's subclasses of these widgets are taken at the class they derive from.
QAccessibleInterface *accessibleWidget(const QString &className, QObject *object)
{
    if (className == u"QLineEdit") {
        auto *edit = qobject_cast<QLineEdit *>(object);
        return edit ? new AccessibleTextField(edit, edit) : nullptr;
    }
    if (className == u"QSpinBox" || className == u"QDoubleSpinBox") {
        auto *box = qobject_cast<QAbstractSpinBox *>(object);
        auto *edit = box ? box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        return edit ? new AccessibleTextField(box, edit) : nullptr;
    }
    if (className == u"QComboBox") {
        auto *box = qobject_cast<QComboBox *>(object);
        return box ? new AccessibleComboBox(box) : nullptr;
    }
    return nullptr;
}

} // namespace

void AccessibleWidgets::install()
{
    static const bool installed = (QAccessible::installFactory(&accessibleWidget), true);
    Q_UNUSED(installed);
}

} // namespace app
