#ifndef ACCESSIBLETEXT_H
#define ACCESSIBLETEXT_H

#include <QAccessibleTextInterface>
#include <QString>

#include <functional>
#include <utility>

// The text interface of a control that shows a text the user reads but does
// not edit or select: a screen reader's review reads the whole of it, and
// the caret and selection it asks about are empty. An accessible interface
// holds one and hands it out from interface_cast().
class AccessibleShownText : public QAccessibleTextInterface
{
public:
    // shown gives the text as the control shows it at the moment of asking.
    explicit AccessibleShownText(std::function<QString()> shown) : m_shown(std::move(shown)) {}

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    std::function<QString()> m_shown;
};

#endif // ACCESSIBLETEXT_H
