#include "idollistview.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace {

// The roster's header, measured in the font it is drawn in. Qt measures
// header sections in bold, for sections it would highlight; this header
// highlights none, and a bold font would be one more font to load at start.
class RosterHeader : public QHeaderView
{
public:
    explicit RosterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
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
};

} // namespace

IdolListView::IdolListView(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new RosterHeader(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the roster for the job list, as in every other control,
    // instead of walking the cells of every row first.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows of one height and columns the user sizes: nothing has to be
    // measured per row, so a roster of any length opens at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
}

namespace {

bool selectsRows(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton;
}

} // namespace

void IdolListView::mousePressEvent(QMouseEvent *event)
{
    if (selectsRows(event->button()))
        QTableView::mousePressEvent(event);
    else
        event->accept();
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}

void IdolListView::mouseMoveEvent(QMouseEvent *event)
{
    // The view would select every row the pointer crosses while a button
    // is down; the selection stays on the row that was pressed.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void IdolListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (selectsRows(event->button()))
        QTableView::mouseReleaseEvent(event);
    else
        event->accept();
}

void IdolListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QTableView::mouseDoubleClickEvent(event);
    else if (event->button() == Qt::RightButton)
        mousePressEvent(event);
    else
        event->accept();
}

int IdolListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void IdolListView::keyPressEvent(QKeyEvent *event)
{
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        event->accept();
        requestMenu();
        return;
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        if (selectedRow() >= 0)
            emit rowActivated();
        return;
    }
    if (plain && event->key() == Qt::Key_Space) {
        event->accept();
        // Space picks the row the keyboard is on, as a click on it would.
        const QModelIndex current = currentIndex();
        if (current.isValid())
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (selectedRow() >= 0)
            emit picked();
        return;
    }
    const int before = selectedRow();
    if (plain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        // Home and End go to the first and the last idol, as in the lists
        // of GNOME and KDE, and not along the row's columns: the same as
        // Ctrl+Home and Ctrl+End.
        QKeyEvent toRow(event->type(), event->key(), event->modifiers() | Qt::ControlModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QTableView::keyPressEvent(&toRow);
        event->setAccepted(toRow.isAccepted());
    } else {
        QTableView::keyPressEvent(event);
    }
    const int after = selectedRow();
    if (after >= 0 && after != before)
        emit picked();
}

void IdolListView::inputMethodEvent(QInputMethodEvent *event)
{
    // A Korean name typed to find a row comes through the input method.
    const int before = selectedRow();
    QTableView::inputMethodEvent(event);
    const int after = selectedRow();
    if (after >= 0 && after != before)
        emit picked();
}

void IdolListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The mouse has its menu from the press itself; this is the one a
    // platform sends for its menu key.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        requestMenu();
        return;
    }
    QTableView::contextMenuEvent(event);
}

void IdolListView::requestMenu()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, 0);
    scrollTo(index);
    // Just below the row's first cell, where the pointer would be had the
    // user right-clicked the row's name.
    const QRect cell = visualRect(index);
    const QPoint local(cell.left() + std::min(cell.width(), 16), cell.bottom() + 1);
    emit menuRequested(viewport()->mapToGlobal(local));
}
