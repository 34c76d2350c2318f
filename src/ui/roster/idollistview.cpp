#include "idollistview.h"

#include "recordcolumns.h"
#include "rosterheader.h"
#include "windowannouncer.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QModelIndex>
#include <QMouseEvent>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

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
    // A width the user gives a column is the one it returns to.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_fitting)
            return;
        for (Narrowing &narrowing : m_narrowing) {
            if (narrowing.column == column)
                narrowing.wanted = size;
        }
    });
}

void IdolListView::setNarrowingColumns(const QList<int> &columns)
{
    m_narrowing.clear();
    for (int column : columns)
        m_narrowing.append({column, horizontalHeader()->sectionSize(column)});
    fitNarrowingColumns();
}

void IdolListView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &watch : std::as_const(m_modelWatch))
        disconnect(watch);
    m_modelWatch.clear();
    // The new selection model starts empty: whoever sets the model puts the
    // selection back, and the rows it follows are told then.
    m_settingModel = true;
    QTableView::setModel(model);
    m_settingModel = false;
    tellAccessibleTable(QAccessibleTableModelChangeEvent::ModelReset);
    if (!model)
        return;
    // Connected after the view's own handlers, and after those of the
    // selection model it has just made: by then the selection and every
    // row number are the new ones.
    using Model = QAbstractItemModel;
    const auto rows = [this](QAccessibleTableModelChangeEvent::ModelChangeType change) {
        return [this, change](const QModelIndex &, int first, int last) {
            tellAccessibleTable(change, first, last);
            emit selectedRowChanged();
        };
    };
    const auto reordered = [this] {
        tellAccessibleTable(QAccessibleTableModelChangeEvent::ModelReset);
        emit selectedRowChanged();
    };
    m_modelWatch = {
        connect(model, &Model::rowsInserted, this, rows(QAccessibleTableModelChangeEvent::RowsInserted)),
        connect(model, &Model::rowsRemoved, this, rows(QAccessibleTableModelChangeEvent::RowsRemoved)),
        connect(model, &Model::rowsMoved, this, reordered),
        connect(model, &Model::layoutChanged, this, reordered),
        connect(model, &Model::modelReset, this, reordered),
        connect(model, &Model::dataChanged, this, [this] { emit selectedRowChanged(); }),
    };
}

void IdolListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!m_settingModel)
        emit selectedRowChanged();
}

void IdolListView::tellAccessibleTable(int change, int first, int last)
{
    // With a reader listening, the view tells its accessible table of every
    // change of rows. Without one it does not, and the cells the table made
    // for anyone who asked meanwhile would keep their old rows: a reader
    // that starts later would read one idol's cells as another's.
    if (QAccessible::isActive())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
    if (!table || !table->tableInterface())
        return;
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelChangeType(change));
    if (first >= 0) {
        event.setFirstRow(first);
        event.setLastRow(last);
    }
    table->tableInterface()->modelChange(&event);
}

bool IdolListView::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    // The viewport narrows as the vertical scroll bar comes, and widens as
    // it goes.
    if (event->type() == QEvent::Resize)
        fitNarrowingColumns();
    return handled;
}

void IdolListView::fitNarrowingColumns()
{
    auto *header = static_cast<RosterHeader *>(horizontalHeader());
    if (m_narrowing.isEmpty() || header->count() == 0)
        return;
    // What the narrowing columns may have together: the viewport less the
    // other columns.
    int room = viewport()->width() - header->length();
    QList<int> widths;
    for (const Narrowing &narrowing : m_narrowing) {
        room += header->sectionSize(narrowing.column);
        widths.append(narrowing.wanted);
    }
    int over = -room;
    for (int width : widths)
        over += width;
    // Each gives up an even share, none below its text.
    while (over > 0) {
        QList<int> giving;
        for (int i = 0; i < m_narrowing.size(); ++i) {
            if (widths[i] > header->textWidth(m_narrowing[i].column))
                giving.append(i);
        }
        if (giving.isEmpty())
            break;
        const int share = (over + int(giving.size()) - 1) / int(giving.size());
        for (int i : giving) {
            const int step = std::min({share, over, widths[i] - header->textWidth(m_narrowing[i].column)});
            widths[i] -= step;
            over -= step;
        }
    }
    m_fitting = true;
    for (int i = 0; i < m_narrowing.size(); ++i) {
        if (header->sectionSize(m_narrowing[i].column) != widths[i])
            header->resizeSection(m_narrowing[i].column, widths[i]);
    }
    m_fitting = false;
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
    // A right press has selected its row already, and its menu may have
    // deleted rows since: the view would select whatever row now lies under
    // the pointer, or none.
    if (event->button() == Qt::RightButton) {
        event->accept();
        setState(NoState);
        return;
    }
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

int IdolListView::selectedListRow() const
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
        if (selectedListRow() >= 0)
            emit rowActivated();
        return;
    }
    if (plain && event->key() == Qt::Key_Space) {
        event->accept();
        // Space picks the row the keyboard is on, as a click on it would.
        const QModelIndex current = currentIndex();
        if (current.isValid())
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (selectedListRow() >= 0) {
            emit picked();
            announceSelectedRow();
        }
        return;
    }
    const int before = selectedListRow();
    if (plain && before < 0 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && model()
        && model()->rowCount() > 0) {
        // The keyboard's cursor rests on a row that is not selected, the
        // first one once the list had the focus: an arrow from there would
        // pass over the first idol.
        event->accept();
        const QModelIndex first = model()->index(0, qMax(0, currentIndex().column()));
        const bool moved = first != currentIndex();
        setCurrentIndex(first);
        if (selectedListRow() >= 0) {
            emit picked();
            // A reader says the row the cursor comes to, and not one the
            // cursor was on already.
            if (!moved)
                announceSelectedRow();
        }
        return;
    }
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
    const int after = selectedListRow();
    if (after >= 0 && after != before)
        emit picked();
}

void IdolListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // A reader says the list, its rows and columns, and not which idol is
    // selected in it. A click selects the row it is on, which the reader
    // says itself.
    if (event->reason() == Qt::MouseFocusReason)
        return;
    if (m_holdingAnnouncement)
        m_announcementHeld = true;
    else
        announceSelectedRow();
}

void IdolListView::holdFocusAnnouncement(bool hold)
{
    m_holdingAnnouncement = hold;
    if (hold || !m_announcementHeld)
        return;
    m_announcementHeld = false;
    if (hasFocus())
        announceSelectedRow();
}

void IdolListView::dropFocusAnnouncement()
{
    m_holdingAnnouncement = false;
    m_announcementHeld = false;
}

void IdolListView::announceSelectedRow()
{
    const int row = selectedListRow();
    if (row < 0 || !model())
        return;
    // The row's cells as a reader reads them, "서아, 가수, 보컬 55, ...",
    QStringList cells;
    for (int column = 0; column < model()->columnCount(); ++column) {
        const QModelIndex cell = model()->index(row, column);
        QString said = cell.data(Qt::AccessibleTextRole).toString();
        if (said.isEmpty())
            said = cell.data(Qt::DisplayRole).toString();
        if (!said.isEmpty())
            cells << said;
    }
    // And its place in the roster as the list shows it, which a reader
    // otherwise tells only when asked where the keyboard is, and only once
    // an arrow has taken it onto a cell.
    const QString place = model()->headerData(row, Qt::Vertical, Qt::AccessibleTextRole).toString();
    if (!place.isEmpty())
        cells << place;
    WindowAnnouncer::announce(this, cells.join(QStringLiteral(", ")));
}

void IdolListView::inputMethodEvent(QInputMethodEvent *event)
{
    // A Korean name typed to find a row comes through the input method.
    const int before = selectedListRow();
    QTableView::inputMethodEvent(event);
    const int after = selectedListRow();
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
    const int row = selectedListRow();
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, columnIndex(IdolColumn::Name));
    scrollTo(index);
    // Just below the row's first cell, where the pointer would be had the
    // user right-clicked the row's name.
    const QRect cell = visualRect(index);
    const QPoint local(cell.left() + std::min(cell.width(), 16), cell.bottom() + 1);
    emit menuRequested(viewport()->mapToGlobal(local));
}
