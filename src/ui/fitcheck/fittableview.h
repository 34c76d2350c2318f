#ifndef FITTABLEVIEW_H
#define FITTABLEVIEW_H

#include "sortkey.h"

#include <QColor>
#include <QModelIndex>
#include <QPalette>
#include <QString>
#include <QTableView>

class FitTableModel;
class HeaderSort;
class TableOrder;

// One tab's table of the fit window. Return, Enter or a left double-click
// on a row chooses it; Home and End go to the first and the last row, as in
// the roster; the header sorts as the roster's does, from the mouse or from
// the keyboard, through the same sort (TableOrder, HeaderSort): the view
// reads the model through the order's permutation, and a row's key is
// worked out only when a sort asks for its column. The results are drawn in their colours, lightened on a dark
// palette as the result labels lighten them.
//
// A screen reader is told the current row in words when the focus comes to
// the table from the keyboard, or what the table is waiting for when it has
// no rows.
class FitTableView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(FitTableView)

public:
    explicit FitTableView(QWidget *parent = nullptr);

    void setFitModel(FitTableModel *model);

    // The colour a result given in colour is drawn in, on a row selected or
    // not: lightened against a dark background as a result label is.
    static QColor shownColour(const QColor &colour, const QPalette &palette, QPalette::ColorGroup group,
                              bool selected);
    FitTableModel *fitModel() const { return m_model; }
    // The model's row shown at index of the view; -1 for none.
    int fitRow(const QModelIndex &index) const;
    // The column sorted by, -1 for the file's order.
    int sortColumn() const;

    // What is said for a table without rows.
    void setEmptySaid(const QString &said) { m_emptySaid = said; }

signals:
    // row is the model's (fitModel()), in the file's order.
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void announceCurrentRow();

    FitTableModel *m_model = nullptr;
    SortKeyMaker m_maker;
    TableOrder *m_order = nullptr;
    HeaderSort *m_headerSort = nullptr;
    QString m_emptySaid;
};

#endif // FITTABLEVIEW_H
