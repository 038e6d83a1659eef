/*
 * Presents a combo box to assistive technology as a widget with a text, children and actions. It
 * keeps no copy of the box's state: each answer is read from the widget when asked for. All text
 * methods go through currentText(), so offsets, lengths and segments refer to the same string. The
 * child methods share one numbering, 0 for the list's view and 1 for the line edit of an editable
 * box, and have to be changed together. The actions open or close the list.
 */
#include "app/AccessibleComboBox.h"

#include "app/TextSegments.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace app {

AccessibleComboBox::AccessibleComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

// The cast needs no check because the constructor accepts nothing but a QComboBox.
QComboBox *AccessibleComboBox::comboBox() const
{
    return static_cast<QComboBox *>(widget());
}

// For an editable box this is what stands in the line edit, which need not be an item of the list.
QString AccessibleComboBox::currentText() const
{
    return comboBox()->isEditable() && comboBox()->lineEdit() ? comboBox()->lineEdit()->text()
                                                              : comboBox()->currentText();
}

// Assistive technology finds the text methods through this call; without the first branch they
// would not be reached. The cast to the interface type comes before the conversion to void *,
// because the caller casts the bare address back to that type.
void *AccessibleComboBox::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) return currentText();
    if (t == QAccessible::Accelerator) return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    const QString str = QAccessibleWidget::text(t);
    // Without a name or a label, the value says what the box holds.
    return str.isEmpty() && t == QAccessible::Name ? currentText() : str;
}

// Expanded and collapsed are always opposites, and a box without a view counts as collapsed.
QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = comboBox()->view() && comboBox()->view()->isVisible();
    state.collapsed = !state.expanded;
    state.editable = comboBox()->isEditable();
    return state;
}

int AccessibleComboBox::childCount() const
{
    return comboBox()->isEditable() ? 2 : 1;
}

// An index of 1 on a box that is not editable gives null, in keeping with childCount(), which is
// then 1.
QAccessibleInterface *AccessibleComboBox::child(int index) const
{
    if (index == 0) return QAccessible::queryAccessibleInterface(comboBox()->view());
    if (index == 1 && comboBox()->isEditable()) return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
    return nullptr;
}

// Compares the underlying widgets, not the interface pointers. Null and foreign children give -1.
int AccessibleComboBox::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child) return -1;
    if (child->object() == comboBox()->view()) return 0;
    if (comboBox()->isEditable() && child->object() == comboBox()->lineEdit()) return 1;
    return -1;
}

// x and y are screen coordinates, so they are mapped into the line edit before the test. Null
// means that no child lies there, as for a point on the arrow button.
QAccessibleInterface *AccessibleComboBox::childAt(int x, int y) const
{
    if (comboBox()->isEditable() &&
        comboBox()->lineEdit()->rect().contains(comboBox()->lineEdit()->mapFromGlobal(QPoint(x, y))))
        return child(1);
    return nullptr;
}

QAccessibleInterface *AccessibleComboBox::focusChild() const
{
    // An editable box is the focus proxy of its line edit, which is where the focus really is.
    return comboBox()->isEditable() ? child(1) : nullptr;
}

QStringList AccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

// Translated in QComboBox's context, so that Qt's own translations of this sentence apply. Unknown
// actions get an empty description.
QString AccessibleComboBox::localizedActionDescription(const QString &actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return QComboBox::tr("Open the combo box selection popup");
    return {};
}

// Both actions do the same: they close the list if it is open and open it otherwise. Other names
// are ignored.
void AccessibleComboBox::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) return;
    if (comboBox()->view()->isVisible())
        comboBox()->hidePopup();
    else
        comboBox()->showPopup();
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString &) const
{
    return {};
}

void AccessibleComboBox::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

// endOffset is exclusive: 1 and 3 on "Ankara" give "nk". An end beyond the text is cut to its
// length, and a reversed range gives an empty string.
QString AccessibleComboBox::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset) return {};
    return currentText().mid(startOffset, endOffset - startOffset);
}

// This and the next two methods differ only in the place they ask for; TextSegments finds the
// segment and is handed the caller's offset pointers to report its bounds.
QString AccessibleComboBox::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    return TextSegments::segment(currentText(), offset, boundaryType, TextSegments::Place::Before, startOffset,
                                 endOffset);
}

QString AccessibleComboBox::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    return TextSegments::segment(currentText(), offset, boundaryType, TextSegments::Place::After, startOffset,
                                 endOffset);
}

QString AccessibleComboBox::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    return TextSegments::segment(currentText(), offset, boundaryType, TextSegments::Place::At, startOffset, endOffset);
}

// Counts UTF-16 units, as the offsets of text() do, so a character outside the basic plane counts
// as two.
int AccessibleComboBox::characterCount() const
{
    return int(currentText().size());
}

// No formatting is reported: the attributes are empty and so is the range, which starts and ends
// at the offset asked for.
QString AccessibleComboBox::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

} // namespace app
