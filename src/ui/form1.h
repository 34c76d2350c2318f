#ifndef FORM1_H
#define FORM1_H

#include "recordset.h"

#include <QWidget>

#include <array>

class BorderedLabel;
class FieldBox;
class FieldHint;
class IdolListView;
class IdolTableModel;
class JobListModel;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The program's one window: the roster above, the job fit check in the
// middle and the edit panel below, which is in view only in edit mode.
class Form1 : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Form1)

public:
    // Loads the record set before the window is first shown and saves it
    // when the window closes.
    explicit Form1(RecordSet &records, QWidget *parent = nullptr);
    ~Form1() override;

    const IdolTable &idolTable() const { return m_idols; }
    const StatTable &statTable() const { return m_stats; }
    const LoadResult &loadResult() const { return m_records.loadResult(); }

    // Closes the window without a question: what the user would be told
    // goes to standard error instead.
    void closeBySignal();

    static QString title();

    // The font of the window's text: the desktop's font at the largest pixel
    // size whose text fits the captions and labels of the fixed layout,
    // whatever size the desktop asks for.
    static QFont layoutFont(const QFont &desktopFont);

    // Client heights in pixels of the two modes.
    static int browseHeight();
    static int editHeight();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void placeControls();
    void setFocusOrder();
    void SetDefault();
    void setBrowseMode();
    void setEditMode();
    qsizetype selectedRow() const;
    void setAccessibleNames();
    void showHint(const QString &hint);
    QString chosenCategory() const;

    // Event handlers.
    void showSelectedIdol();
    void compareWithJob(int entry);
    void addIdol();
    void modifyIdol();
    void saveIdol();
    // Whether the edit panel holds exactly row n.
    bool panelHolds(qsizetype n) const;
    void showContextMenu(Qt::MouseButton button, const QPoint &globalPos);
    void showContextMenuAt(const QPoint &globalPos);
    // Shows or hides the edit panel's controls with the mode, so that
    // neither Tab nor a screen reader finds them while they are out of view.
    void setPanelShown(bool shown);
    void announceResults(const QString &job);
    void deleteIdol();

    void reportLoadProblems();
    void saveFilesBeforeClosing();

    RecordSet &m_records;
    const StatTable &m_stats;
    const IdolTable &m_idols;
    bool m_shownOnce = false;
    bool m_filesSaved = false;
    bool m_closingBySignal = false;

    IdolTableModel *m_idolModel = nullptr;
    JobListModel *m_jobModel = nullptr;
    // The job list's titles whole; the list shows them cut when very long.
    // The category Modify loaded when it is none of cmbSet's entries: cmbSet
    // shows it while no entry is chosen, and Save writes it back.
    QString m_heldCategory;

    IdolListView *lstIdol = nullptr;
    QPushButton *cmdAdd = nullptr;
    BorderedLabel *lblName = nullptr;
    std::array<QLabel *, 11> lbl{};
    QComboBox *cmbIndex = nullptr;
    std::array<BorderedLabel *, 5> lblStat{};
    QFrame *Shape1 = nullptr;
    FieldBox *txtName = nullptr;
    std::array<FieldBox *, 5> txtStat{};
    QComboBox *cmbSet = nullptr;
    QLineEdit *txtIndex = nullptr;
    QPushButton *cmdSave = nullptr;
    FieldHint *lblHint = nullptr;
    QMenu *mnuMain = nullptr;
    QAction *mnuModify = nullptr;
    QAction *mnuDel = nullptr;
};

#endif // FORM1_H
