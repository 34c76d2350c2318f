#include "fittableview.h"

#include "borderedlabel.h"
#include "fittablemodel.h"
#include "headersort.h"
#include "permutationmodel.h"
#include "rosterheader.h"
#include "sortkey.h"
#include "tableorder.h"
#include "windowannouncer.h"

#include <QColor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QModelIndex>
#include <QMouseEvent>
#include <QPalette>
#include <QString>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVariant>

namespace {

// A result's colour against the cell's background, as a result label draws
// it against the window's.
class ResultDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (!colour.isValid())
            return;
        const QColor given = colour.value<QColor>();
        QPalette &colours = option->palette;
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor text = FitTableView::shownColour(given, colours, group, false);
            const QColor selected = FitTableView::shownColour(given, colours, group, true);
            colours.setColor(group, QPalette::Text, text);
            colours.setColor(group, QPalette::HighlightedText, selected);
        }
    }
};

} // namespace

FitTableView::FitTableView(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new RosterHeader(this));
    setItemDelegate(new ResultDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab goes between the tabs and the table, not along the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows of one height: nothing is measured per row, so the largest
    // roster opens at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
}

QColor FitTableView::shownColour(const QColor &colour, const QPalette &palette, QPalette::ColorGroup group,
                                 bool selected)
{
    if (selected)
        return BorderedLabel::readableColour(colour, palette.color(group, QPalette::Highlight),
                                             palette.color(group, QPalette::HighlightedText));
    return BorderedLabel::readableColour(colour, palette.color(group, QPalette::Base),
                                         palette.color(group, QPalette::Text));
}

void FitTableView::setFitModel(FitTableModel *model)
{
    m_model = model;
    m_order = new TableOrder(
        model, [this](int row, int column) { return m_model->sortKey(m_maker, row, column); }, this);
    setModel(m_order->model());
    m_headerSort = new HeaderSort(this, static_cast<RosterHeader *>(horizontalHeader()), m_order, this);
    // Every row compared anew would move one row at a time through an order
    // that no longer holds: the rows are put back in the file's order for
    // the change, and sorted again once it is made. A sort by name keeps its
    // order, as the names do.
    connect(model, &FitTableModel::rowsAboutToBeComparedAnew, this, [this] {
        if (m_headerSort->column() > int(FitTableModel::Column::Name))
            m_order->sort(-1);
    });
    connect(model, &FitTableModel::rowsComparedAnew, this, [this] {
        if (m_order->column() != m_headerSort->column())
            m_headerSort->sortAgain();
    });
}

int FitTableView::fitRow(const QModelIndex &index) const
{
    if (!index.isValid() || !m_order || index.model() != m_order->model())
        return -1;
    return m_order->model()->mapToSource(index).row();
}

int FitTableView::sortColumn() const
{
    return m_headerSort ? m_headerSort->column() : -1;
}

void FitTableView::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid())
            emit rowChosen(fitRow(currentIndex()));
        event->accept();
        return;
    }
    if (plain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        // To the first and the last row, not along the row's cells.
        QKeyEvent toRow(event->type(), event->key(), event->modifiers() | Qt::ControlModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QTableView::keyPressEvent(&toRow);
        event->setAccepted(toRow.isAccepted());
        return;
    }
    QTableView::keyPressEvent(event);
}

void FitTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        emit rowChosen(fitRow(index));
}

void FitTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        return;
    // The keyboard starts on the first row, which a reader then says.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    announceCurrentRow();
}

void FitTableView::announceCurrentRow()
{
    if (!m_model)
        return;
    if (m_model->rowCount() == 0) {
        if (!m_emptySaid.isEmpty())
            WindowAnnouncer::announce(this, m_emptySaid);
        return;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // With its place among the rows, as the roster tells an idol's.
    const QString place = QStringLiteral(", %1개 중 %2번째").arg(m_model->rowCount()).arg(current.row() + 1);
    WindowAnnouncer::announce(this, m_model->rowSaid(fitRow(current)) + place);
}
