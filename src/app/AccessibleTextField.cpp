/*
 * Answers assistive tools' questions about a line edit, or a spin box through its inner line edit,
 * by reading and changing the QLineEdit held in m_edit. That pointer turns null when the edit is
 * destroyed, so the methods test edit() before they use it. Reading the text by offset also
 * depends on readable(), which holds back whatever the edit does not show in plain. Questions
 * about words, lines and the like meet in segment(), while a spin box's numbers come from the
 * widget's own properties.
 */
#include "app/AccessibleTextField.h"

#include "app/TextSegments.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QValidator>

namespace app {

AccessibleTextField::AccessibleTextField(QWidget *widget, QLineEdit *edit)
    : QAccessibleWidget(widget,
                        qobject_cast<QAbstractSpinBox *>(widget) ? QAccessible::SpinBox : QAccessible::EditableText),
      m_edit(edit)
{
    if (!isSpinBox()) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }
}

QLineEdit *AccessibleTextField::edit() const
{
    return m_edit.data();
}

bool AccessibleTextField::isSpinBox() const
{
    return role() == QAccessible::SpinBox;
}

bool AccessibleTextField::readable() const
{
    return edit() && edit()->echoMode() == QLineEdit::Normal;
}

void *AccessibleTextField::interface_cast(QAccessible::InterfaceType type)
{
    // The casts matter: the caller turns the void pointer back into the interface it asked for,
    // and with several base classes each one sits at its own address inside the object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface *>(this);
    if (type == QAccessible::ValueInterface && isSpinBox()) return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleTextField::text(QAccessible::Text t) const
{
    QString str;
    if (t == QAccessible::Value && edit()) {
        // The text "abc" is given as "abc" in Normal mode, as "***" in the password modes, and
        // with NoEcho not at all.
        if (readable())
            str = edit()->text();
        else if (edit()->echoMode() != QLineEdit::NoEcho)
            str = QString(edit()->text().size(), u'*');
    }
    if (str.isEmpty()) str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description && edit()) str = edit()->placeholderText();
    return str;
}

void AccessibleTextField::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value || !edit()) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    QString newText = text;
    int pos = 0;
    // validate() may alter newText, so the altered copy is what gets set. Intermediate input is
    // refused just as Invalid is.
    if (edit()->validator() && edit()->validator()->validate(newText, pos) != QValidator::Acceptable) return;
    edit()->setText(newText);
}

QAccessible::State AccessibleTextField::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (!edit()) return state;
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void AccessibleTextField::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !edit() || !edit()->hasSelectedText()) return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int AccessibleTextField::selectionCount() const
{
    return edit() && edit()->hasSelectedText() ? 1 : 0;
}

void AccessibleTextField::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleTextField::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0 && edit()) edit()->deselect();
}

void AccessibleTextField::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit wants a length, not an end: offsets 3 and 7 select 4 characters from 3 on.
    if (selectionIndex == 0 && edit()) edit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleTextField::cursorPosition() const
{
    return edit() ? edit()->cursorPosition() : 0;
}

void AccessibleTextField::setCursorPosition(int position)
{
    if (edit()) edit()->setCursorPosition(position);
}

QString AccessibleTextField::text(int startOffset, int endOffset) const
{
    // Hidden text gives nothing here, not even asterisks. An end beyond the text is cut off by
    // mid().
    if (startOffset > endOffset || !readable()) return {};
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

QString AccessibleTextField::segment(int offset, QAccessible::TextBoundaryType boundaryType, int place,
                                     int *startOffset, int *endOffset) const
{
    if (!readable()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // -2 stands for the cursor, as in Qt's own interfaces.
    if (offset == -2) offset = cursorPosition();
    // place is -1 for before, 0 for at and 1 for after the offset. It is cast straight to Place,
    // so the values of that enum must keep to these numbers.
    return TextSegments::segment(edit()->text(), offset, boundaryType, TextSegments::Place(place), startOffset,
                                 endOffset);
}

QString AccessibleTextField::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                              int *endOffset) const
{
    return segment(offset, boundaryType, -1, startOffset, endOffset);
}

QString AccessibleTextField::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    return segment(offset, boundaryType, 1, startOffset, endOffset);
}

QString AccessibleTextField::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    return segment(offset, boundaryType, 0, startOffset, endOffset);
}

int AccessibleTextField::characterCount() const
{
    return edit() ? int(edit()->text().size()) : 0;
}

QRect AccessibleTextField::characterRect(int offset) const
{
    // An empty result covers a missing edit, hidden text and an offset at the end, so the lines
    // below can use edit() without a test.
    const QString ch = text(offset, offset + 1);
    if (ch.isEmpty()) return {};
    // Measured from the cursor, whose place already counts the scrolling of a long text.
    const QFontMetrics metrics(edit()->font());
    const QString all = edit()->text();
    const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // With the cursor's centre at 60, the cursor at offset 5 and 8 pixels per character, offset 2
    // starts at 60 + 16 - 40 = 36.
    const int x = cursor.center().x() + metrics.horizontalAdvance(all.left(offset)) -
                  metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
    const int width = metrics.horizontalAdvance(ch);
    if (width == 0) return {};
    const QRect r(edit()->mapToGlobal(QPoint(x, cursor.top())), QSize(width, metrics.height()));
    return r;
}

int AccessibleTextField::offsetAtPoint(const QPoint &point) const
{
    return edit() ? edit()->cursorPositionAt(edit()->mapFromGlobal(point)) : -1;
}

void AccessibleTextField::scrollToSubstring(int startIndex, int endIndex)
{
    if (!edit()) return;
    // Moving the cursor does the scrolling: the end first, then the start, so the start is what
    // stays in view when both do not fit. The cursor is left at startIndex.
    edit()->setCursorPosition(endIndex);
    edit()->setCursorPosition(startIndex);
}

QString AccessibleTextField::attributes(int offset, int *startOffset, int *endOffset) const
{
    // A line edit's text has no attributes of its own.
    *startOffset = *endOffset = offset;
    return {};
}

void AccessibleTextField::deleteText(int startOffset, int endOffset)
{
    // setText() replaces the whole text, so the cursor goes to the end and the undo history is
    // lost. "abcdef" with offsets 1 and 3 becomes "adef".
    if (edit()) edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
}

void AccessibleTextField::insertText(int offset, const QString &text)
{
    if (edit()) edit()->setText(edit()->text().insert(offset, text));
}

void AccessibleTextField::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (edit()) edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
}

QVariant AccessibleTextField::currentValue() const
{
    // Reading the property by name serves both QSpinBox, whose value is an int, and
    // QDoubleSpinBox, whose value is a double; their common base class has no value.
    return widget()->property("value");
}

void AccessibleTextField::setCurrentValue(const QVariant &value)
{
    widget()->setProperty("value", value);
}

QVariant AccessibleTextField::maximumValue() const
{
    return widget()->property("maximum");
}

QVariant AccessibleTextField::minimumValue() const
{
    return widget()->property("minimum");
}

QVariant AccessibleTextField::minimumStepSize() const
{
    return widget()->property("singleStep");
}

} // namespace app
