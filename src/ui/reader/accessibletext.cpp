/*
 * Answers a reader's questions about a text by calling m_shown afresh for each one, so nothing is
 * cached and two answers can differ if the text changes in between.
 */
#include "accessibletext.h"

#include <QPoint>
#include <QRect>

#include <algorithm>

void AccessibleShownText::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int AccessibleShownText::selectionCount() const
{
    return 0;
}

void AccessibleShownText::addSelection(int, int) {}

void AccessibleShownText::removeSelection(int) {}

void AccessibleShownText::setSelection(int, int, int) {}

int AccessibleShownText::cursorPosition() const
{
    return 0;
}

void AccessibleShownText::setCursorPosition(int) {}

QString AccessibleShownText::text(int startOffset, int endOffset) const
{
    const QString whole = m_shown();
    // A reader asks for "to the end" with -1.
    if (endOffset < 0 || endOffset > whole.size())
        endOffset = int(whole.size());
    // The end is settled first, as the clamp needs an upper bound of at least 0: in a text of 5
    // characters, (7, -1) becomes (5, 5) and gives an empty string.
    startOffset = std::clamp(startOffset, 0, endOffset);
    return whole.mid(startOffset, endOffset - startOffset);
}

int AccessibleShownText::characterCount() const
{
    return int(m_shown().size());
}

QRect AccessibleShownText::characterRect(int) const
{
    return QRect();
}

int AccessibleShownText::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void AccessibleShownText::scrollToSubstring(int, int) {}

// Whatever the offset, the run covers the whole text, so a reader going run by run gets it in one
// piece.
QString AccessibleShownText::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
