#ifndef FITWINDOW_H
#define FITWINDOW_H

#include "recordtable.h"

#include <QPersistentModelIndex>
#include <QWidget>

class FitTableModel;
class FitTableView;
class IdolTableModel;
class QLabel;
class QTabWidget;

// The fit table's window, "직업 적합표": the idol the main window shows
// against every job of its category, and the job it has chosen against
// every idol of that category, in two tabs. It is not modal; the main window
// tells it what it shows, and it follows the roster's changes itself while
// it is open. Escape closes it.
class FitWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(FitWindow)

public:
    FitWindow(IdolTableModel &idols, const StatTable &jobs, QWidget *mainWindow);

    // The idol the main window shows, an index of the roster's model, and
    // the job table's row of the job chosen in its job list, 0 for none.
    void follow(const QPersistentModelIndex &idol, qsizetype jobRow);

    FitTableModel *jobsOfIdol() const { return m_jobsOfIdol; }
    FitTableModel *idolsOfJob() const { return m_idolsOfJob; }

signals:
    // A row of 아이돌별 chose the job at entry of the main window's job list.
    void jobChosen(int entry);
    // A row of 직업별 chose the idol at the roster's row idolRow, and the
    // job at the job table's row jobRow.
    void idolAndJobChosen(qsizetype idolRow, qsizetype jobRow);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateStatus();
    void placeColumns(FitTableView *view);
    // The first time it opens, beside the main window on its screen.
    void placeBesideMainWindow();

    QTabWidget *m_tabs = nullptr;
    FitTableModel *m_jobsOfIdol = nullptr;
    FitTableModel *m_idolsOfJob = nullptr;
    FitTableView *m_jobsView = nullptr;
    FitTableView *m_idolsView = nullptr;
    QLabel *m_jobsStatus = nullptr;
    QLabel *m_idolsStatus = nullptr;
    bool m_placed = false;
};

#endif // FITWINDOW_H
