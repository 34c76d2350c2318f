#ifndef IDOLLISTVIEW_H
#define IDOLLISTVIEW_H

#include <QTableView>

// The roster list. Reports every mouse press after the view has handled it,
// so a right-button press has already selected the row under the pointer
// when the context menu asks for the selected row.
class IdolListView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(IdolListView)

public:
    explicit IdolListView(QWidget *parent = nullptr);

signals:
    void mouseDown(Qt::MouseButton button, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

#endif // IDOLLISTVIEW_H
