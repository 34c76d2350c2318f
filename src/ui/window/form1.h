#ifndef FORM1_H
#define FORM1_H

#include "layoutfit.h"
#include "recordset.h"
#include "windowlayout.h"

#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

#include <array>

class BorderedLabel;
class FieldBox;
class FieldHint;
class FitWindow;
class IdolListView;
class IdolTableModel;
class JobListModel;
class QAction;
class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class RosterSort;
class RosterUndo;
class Session;

// The program's one window: the roster above, the job fit check in the
// middle and the edit panel below, which is in view only in edit mode.
class Form1 : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Form1)

public:
    // Shows and edits the session's records, which the session reads before
    // the window is first shown and writes when the window closes.
    explicit Form1(Session &session, QWidget *parent = nullptr);
    ~Form1() override;

    const IdolTable &idolTable() const { return m_idols; }
    const StatTable &statTable() const { return m_stats; }
    const LoadResult &loadResult() const { return m_records.loadResult(); }

    static QString title();

    // The window's text font and the client width its twips layout is drawn
    // at, 497 px being 15 twips a pixel.
    using LayoutFit = ::LayoutFit;
    // The desktop's font, at a size whose Hangul ink is at most a pixel
    // short of the desktop's where that fits the layout at 15 twips a pixel,
    // and otherwise at the desktop's own size in a layout grown until every
    // text fits.
    static LayoutFit layoutFit(const QFont &desktopFont);

    // The client's size in pixels: its width, and its height in each mode.
    int clientWidth() const { return m_clientWidth; }
    int browseHeight() const;
    int editHeight() const;

    // The captions lbl(): one over each stat's result label, one over each
    // stat's edit box, and the name's.
    static constexpr int captionCount = WindowLayout::captionCount;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    // Names widget as control of the layout, which placeControls() puts it
    // in place by.
    template <typename Widget>
    Widget *place(Widget *widget, WindowLayout::Control control);
    void placeControls();
    void setFocusOrder();
    void SetDefault();
    void setBrowseMode();
    void setEditMode();
    // The roster's row, numbered from 1, that the list's selection shows; 0
    // for none.
    qsizetype selectedTableRow() const;
    void setAccessibleNames();
    void showHint(const QString &hint);
    QString chosenCategory() const;

    // Event handlers.
    // A click, Space or a key picked the selected idol: its name and jobs
    // anew, no job chosen, no results.
    void showSelectedIdol();
    // The selection or the rows changed: the name, the job list and the
    // results are the selected idol's, kept as they are while it stays the
    // same unchanged idol, and all empty with no idol selected.
    void followSelection();
    void showIdol(qsizetype n, bool anew);
    void clearResults();
    // Shows the results of row n against entry of the job list; false when
    // the entry names no job.
    bool showResults(qsizetype n, int entry);
    void compareWithJob(int entry);
    // The job table's row of the job chosen in the job list; 0 for none.
    qsizetype chosenJobRow() const;
    // The fit window, while it is open, shows what the window shows.
    void showFit();
    void openFitWindow();
    // A row of the fit window chose, as a click and a choice in the job
    // list would: a job of the idol shown, or an idol and a job.
    void chooseJob(int entry);
    void chooseIdolAndJob(qsizetype n, qsizetype jobRow);
    void addIdol();
    void modifyIdol();
    void saveIdol();
    // Whether the edit panel holds exactly row n.
    bool panelHolds(qsizetype n) const;
    void showContextMenu(Qt::MouseButton button, const QPoint &globalPos);
    void showContextMenuAt(const QPoint &globalPos);
    void execMenu(const QPoint &globalPos);
    // Shows or hides the edit panel's controls with the mode, so that
    // neither Tab nor a screen reader finds them while they are out of view.
    void setPanelShown(bool shown);
    void announceResults(const QString &job);
    void sayCategory(int entry);
    // The job, when given, and its five results in words, as a screen
    // reader hears them.
    QString resultsSaid(const QString &job) const;
    void deleteIdol();
    // Keeps txtIndex naming the idol that Modify loaded, or no idol at all,
    // as rows come and go.
    void followLoadedRow(qsizetype changed, int shift);
    void keepLoadedRow(qsizetype n);

    Session &m_session;
    const RecordSet &m_records;
    const StatTable &m_stats;
    const IdolTable &m_idols;
    int m_clientWidth = 497;

    IdolTableModel *m_idolModel = nullptr;
    // Every roster change goes through it, so that it can be undone.
    RosterUndo *m_undo = nullptr;
    // The row Modify loaded when a change took it away, and the table's
    // revision while it was there, so that its undo gives it back.
    struct {
        qsizetype row = 0;
        quint64 revision = 0;
    } m_loadedRowGone;
    // The idol that lblName, the job list and the results show, which
    // follows its row as rows come and go, and whether a change has come
    // to its row since.
    QPersistentModelIndex m_shownIdol;
    bool m_shownIdolChanged = false;
    // The list's order, which the header's columns choose.
    RosterSort *m_sort = nullptr;
    // The job list's rows, their titles whole; the list shows them cut when
    // very long.
    JobListModel *m_jobModel = nullptr;
    // The category Modify loaded when it is none of cmbSet's entries: cmbSet
    // shows it while no entry is chosen, and Save writes it back.
    QString m_heldCategory;

    // The controls by the layout's name for them.
    std::array<QWidget *, WindowLayout::controlCount> m_placed{};

    IdolListView *lstIdol = nullptr;
    QPushButton *cmdAdd = nullptr;
    BorderedLabel *lblName = nullptr;
    std::array<QLabel *, captionCount> lbl{};
    QComboBox *cmbIndex = nullptr;
    std::array<BorderedLabel *, statCount> lblStat{};
    QFrame *Shape1 = nullptr;
    FieldBox *txtName = nullptr;
    std::array<FieldBox *, statCount> txtStat{};
    QComboBox *cmbSet = nullptr;
    QLineEdit *txtIndex = nullptr;
    QPushButton *cmdSave = nullptr;
    FieldHint *lblHint = nullptr;
    QMenu *mnuMain = nullptr;
    QAction *mnuModify = nullptr;
    QAction *mnuDel = nullptr;
    QAction *mnuFit = nullptr;
    FitWindow *m_fitWindow = nullptr;
    // Set while a choice from the fit window moves the selection and then
    // the job, so that the fit window follows the two as one.
    bool m_fitHeld = false;
};

#endif // FORM1_H
