#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace app {

// A line edit, or a spin box with its line edit, as assistive tools see it: what Qt's own interfaces
// give (role, name, states, text, editing, and for a spin box its value), except that the questions
// about characters, words, sentences and lines are answered by TextSegments. Qt 6.4's line edit
// interface, which its spin box interface uses too, spins for ever at 100 % CPU when asked for the word
// at the end of the text (Orca's word navigation), and the whole program with it.
class AccessibleTextField : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface,
                            public QAccessibleValueInterface {
public:
    // edit is widget itself, or the line edit of the spin box widget.
    AccessibleTextField(QWidget *widget, QLineEdit *edit);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    // QAccessibleValueInterface, for spin boxes
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QLineEdit *edit() const;
    bool isSpinBox() const;
    // What a reader may hear of the text: nothing of a password.
    bool readable() const;
    QString segment(int offset, QAccessible::TextBoundaryType boundaryType, int place, int *startOffset,
                    int *endOffset) const;

    QPointer<QLineEdit> m_edit;
};

} // namespace app
