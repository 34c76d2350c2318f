#include "rosterheader.h"

#include "windowaccessibility.h"
#include "windowannouncer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QModelIndex>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>

RosterHeader::RosterHeader(QAbstractItemView *view)
    : QHeaderView(Qt::Horizontal, view), m_view(view)
{
    setSectionsClickable(true);
    setFocusPolicy(Qt::NoFocus);
    // Focused, the header is said as the column header it stands for, by
    // the name the focused column gives it; Qt reports a header as a plain
    // client area, which a screen reader passes over in silence.
    WindowAccessibility::setRole(this, QAccessible::ColumnHeader);
    connect(this, &QHeaderView::sectionClicked, this, &RosterHeader::sortRequested);
    // Up on the first row is seen before the roster would ignore it.
    view->installEventFilter(this);
}

// Measured in the font the header is drawn in. Qt measures header sections
// in bold, for sections it would highlight; this header highlights none, and
// a bold font would be one more font to load at start.
QSize RosterHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    option.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

void RosterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The section is drawn clipped, and leaves the painter clipped so.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!hasFocus() || logicalIndex != m_focused)
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Only the keyboard brings the focus here, but by Up rather than by Tab,
    // after which a style such as Fusion draws no focus frame at all.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = rect.adjusted(2, 2, -2, -2);
    option.backgroundColor = palette().color(QPalette::Button);
    painter->save();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
    painter->restore();
}

void RosterHeader::showSort(int column, Qt::SortOrder order)
{
    m_sorted = column;
    m_order = order;
    setSortIndicatorShown(column >= 0);
    setSortIndicator(column, order);
    if (hasFocus())
        describeFocused();
}

void RosterHeader::focusSection(int logicalIndex)
{
    if (logicalIndex < 0 || logicalIndex >= count())
        return;
    m_focused = logicalIndex;
    if (m_view)
        m_view->scrollTo(m_view->model()->index(qMax(0, m_view->currentIndex().row()), logicalIndex));
    viewport()->update();
    describeFocused();
    // Qt 6.4 reports the name's change with the header where its text
    // should be, which Orca drops: the column the keys come to is said.
    if (hasFocus())
        WindowAnnouncer::announce(this, accessibleName() + QStringLiteral(" 열 머리글, ") + accessibleDescription());
}

void RosterHeader::describeFocused()
{
    const QString title = model() ? model()->headerData(m_focused, orientation()).toString() : QString();
    // The column's title alone: a reader says the role after it, and the
    // announcement above, which has no role, says it in words.
    setAccessibleName(title);
    QString state = QStringLiteral("정렬 안 됨, 스페이스로 정렬");
    if (m_focused == m_sorted)
        state = m_order == Qt::AscendingOrder ? QStringLiteral("오름차순 정렬됨") : QStringLiteral("내림차순 정렬됨");
    setAccessibleDescription(state);
}

void RosterHeader::keyPressEvent(QKeyEvent *event)
{
    // No key goes on to the roster behind the header, whose selection would
    // move out of the user's sight.
    event->accept();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain)
        return;
    const int visual = visualIndex(m_focused);
    switch (event->key()) {
    case Qt::Key_Left:
        focusSection(logicalIndex(qMax(0, visual - 1)));
        break;
    case Qt::Key_Right:
        focusSection(logicalIndex(qMin(count() - 1, visual + 1)));
        break;
    case Qt::Key_Home:
        focusSection(logicalIndex(0));
        break;
    case Qt::Key_End:
        focusSection(logicalIndex(count() - 1));
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit sortRequested(m_focused);
        break;
    case Qt::Key_Down:
    case Qt::Key_Escape:
        if (m_view)
            m_view->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void RosterHeader::focusInEvent(QFocusEvent *event)
{
    QHeaderView::focusInEvent(event);
    describeFocused();
    viewport()->update();
}

void RosterHeader::focusOutEvent(QFocusEvent *event)
{
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

bool RosterHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress || !m_view->model() || !isVisible())
        return QHeaderView::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || key->key() != Qt::Key_Up)
        return QHeaderView::eventFilter(watched, event);
    const QModelIndex current = m_view->currentIndex();
    if (m_view->model()->rowCount() > 0 && !(current.isValid() && current.row() == 0))
        return QHeaderView::eventFilter(watched, event);
    m_focused = m_sorted >= 0 ? m_sorted : qMax(0, current.column());
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool RosterHeader::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go on from the roster, whose part the header is.
    if (!m_view)
        return QHeaderView::focusNextPrevChild(next);
    m_view->setFocus(Qt::OtherFocusReason);
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &tab);
    return true;
}
