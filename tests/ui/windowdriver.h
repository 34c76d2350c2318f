#ifndef WINDOWDRIVER_H
#define WINDOWDRIVER_H

// The main window as the widget tests drive it: one window on one folder,
// its controls found by their names, clicks and keys as a player gives
// them, and the fit check's result labels read back as text and colour.

#include "form1.h"
#include "recordset.h"
#include "session.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QChar>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// What one result label shows.
struct LabelState
{
    QString text;
    QColor colour;

    friend bool operator==(const LabelState &a, const LabelState &b)
    {
        return a.text == b.text && a.colour == b.colour;
    }
};

using LabelStates = QList<LabelState>;
Q_DECLARE_METATYPE(LabelStates)

inline char *toString(const LabelState &s)
{
    return QTest::toString(QStringLiteral("%1 %2").arg(s.text, s.colour.name()));
}

inline LabelStates labels(const QStringList &texts, const QList<QColor> &colours)
{
    LabelStates states;
    for (qsizetype k = 0; k < texts.size(); ++k)
        states.append({texts.at(k), colours.at(k)});
    return states;
}

// Sends each character (a whole code point) as a key press with that text,
// which is how QTest::keyClicks types ASCII; keyClicks itself cannot carry
// Korean or an emoji.
inline void typeText(QWidget *w, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        const char16_t u = ch.at(0).unicode();
        const Qt::Key key = u < 0x80 ? Qt::Key(QChar(u).toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, ch, Qt::NoModifier);
        i += len - 1;
    }
}

// The window on one folder. It is not shown until show() or showActive();
// a tester checks every notification of the roster model. Rows are
// numbered from 1, as the program numbers them.
class WindowDriver
{
public:
    explicit WindowDriver(const QString &folder)
        : records(std::make_unique<RecordSet>(folder)), session(std::make_unique<Session>(*records)),
          form(std::make_unique<Form1>(*session))
    {
        lstIdol = child<QTableView>("lstIdol");
        cmdAdd = child<QPushButton>("cmdAdd");
        cmdSave = child<QPushButton>("cmdSave");
        txtName = child<QLineEdit>("txtName");
        for (int k = 0; k < statCount; ++k) {
            txtStat[k] = child<QLineEdit>(QStringLiteral("txtStat(%1)").arg(k));
            lblStat[k] = child<QLabel>(QStringLiteral("lblStat(%1)").arg(k));
        }
        cmbSet = child<QComboBox>("cmbSet");
        cmbIndex = child<QComboBox>("cmbIndex");
        txtIndex = child<QLineEdit>("txtIndex");
        lblName = child<QLabel>("lblName");
        mnuMain = child<QMenu>("mnuMain");
        lblHint = child<QLabel>("lblHint");
        if (lstIdol)
            tester = std::make_unique<QAbstractItemModelTester>(
                lstIdol->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Shown and exposed.
    bool show()
    {
        form->show();
        shown = QTest::qWaitForWindowExposed(form.get());
        return shown;
    }

    // Shown and made the active window, so that a control can hold the focus.
    bool showActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        shown = QTest::qWaitForWindowActive(form.get());
        return shown;
    }

    template <typename W>
    W *child(const char *name) const
    {
        return child<W>(QLatin1String(name));
    }
    template <typename W>
    W *child(const QString &name) const
    {
        return form->findChild<W *>(name);
    }

    // The controls of the upper part, which the window always shows.
    bool complete() const
    {
        bool all = lstIdol && cmbIndex && lblName && cmdAdd && txtName;
        for (QLabel *label : lblStat)
            all = all && label;
        return all;
    }

    // Every control the editing uses, the edit panel's too.
    bool completeForEditing() const
    {
        bool all = complete() && cmdSave && cmbSet && txtIndex && mnuMain && lblHint;
        for (QLineEdit *box : txtStat)
            all = all && box;
        return all;
    }

    // The rows as the list shows them, or with whole fields as the list
    // hands them to an editor.
    QStringList rows(int role = Qt::DisplayRole) const
    {
        const QAbstractItemModel *model = lstIdol->model();
        QStringList lines;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < model->columnCount(); ++c)
                fields << model->index(r, c).data(role).toString();
            lines << fields.join(u',');
        }
        return lines;
    }
    QStringList wholeRows() const { return rows(Qt::EditRole); }

    int selectedRow() const
    {
        const QModelIndexList selected = lstIdol->selectionModel()->selectedRows();
        return selected.isEmpty() ? 0 : selected.first().row() + 1;
    }

    QPoint rowCentre(int n) const
    {
        const QModelIndex index = lstIdol->model()->index(n - 1, 0);
        lstIdol->scrollTo(index);
        return lstIdol->visualRect(index).center();
    }

    QWidget *viewport() const { return lstIdol->viewport(); }

    void clickRow(int n, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, rowCentre(n));
    }

    void doubleClickRow(int n)
    {
        const QPoint p = rowCentre(n);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, p);
    }

    // A right-button press on row n; while the menu is open, act runs on it.
    // Returns whether a menu was shown.
    bool rightPressRow(int n, const std::function<void(QMenu *)> &act)
    {
        return pressAt(Qt::RightButton, rowCentre(n), act);
    }

    bool pressAt(Qt::MouseButton button, QPoint pos, const std::function<void(QMenu *)> &act)
    {
        return withMenu(
            [&] {
                QTest::mousePress(viewport(), button, {}, pos);
                QTest::mouseRelease(viewport(), button, {}, pos);
            },
            act);
    }

    // A key pressed on the roster (the Menu key, Shift+F10); while the menu
    // is open, act runs on it. Returns whether a menu was shown.
    bool keyOnRoster(Qt::Key key, Qt::KeyboardModifiers modifiers, const std::function<void(QMenu *)> &act)
    {
        return withMenu([&] { QTest::keyClick(lstIdol, key, modifiers); }, act);
    }

    // Runs open, and act on the menu it opens, if any.
    bool withMenu(const std::function<void()> &open, const std::function<void(QMenu *)> &act)
    {
        bool menuShown = false;
        bool looked = false;
        QTimer::singleShot(50, qApp, [&] {
            looked = true;
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menuShown = true;
                act(menu);
                // Whatever act did, never leave a menu open behind the test.
                if (QApplication::activePopupWidget() == menu)
                    menu->close();
            }
        });
        open();
        // The check runs after the press returned when no menu blocked it.
        const bool checked = QTest::qWaitFor([&looked] { return looked; }, 2000);
        Q_ASSERT(checked);
        return menuShown;
    }

    // Chooses entry of the job list with the arrow key, from no choice, as a
    // player who tabs into the list does; every step is a choice of its own.
    void chooseJob(int entry)
    {
        for (int i = cmbIndex->currentIndex(); i < entry; ++i)
            QTest::keyClick(cmbIndex, Qt::Key_Down);
    }

    QStringList jobList() const
    {
        QStringList titles;
        for (int i = 0; i < cmbIndex->count(); ++i)
            titles << cmbIndex->itemText(i);
        return titles;
    }

    // The fit check's five result labels.
    LabelStates results() const
    {
        LabelStates states;
        for (QLabel *label : lblStat)
            states.append({label->text(), label->palette().color(label->foregroundRole())});
        return states;
    }

    // Chooses the entry of a drop-down list with the keyboard, as a user who
    // tabs into it does; the list takes no typing.
    static void choose(QComboBox *combo, const QString &text)
    {
        const int entry = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        Q_ASSERT(entry >= 0);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }

    // Replaces a box's text by typing, as a user selecting all first.
    static void retype(QLineEdit *box, const QString &text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }

    QLineEdit *box(const QString &name) const
    {
        if (name == QLatin1String("name"))
            return txtName;
        if (name.startsWith(QLatin1String("stat")))
            return txtStat[name.mid(4).toInt()];
        return nullptr;
    }

    std::unique_ptr<RecordSet> records;
    std::unique_ptr<Session> session;
    std::unique_ptr<Form1> form;
    std::unique_ptr<QAbstractItemModelTester> tester;
    bool shown = false;
    QTableView *lstIdol = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdSave = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtStat[statCount] = {};
    QComboBox *cmbSet = nullptr;
    QComboBox *cmbIndex = nullptr;
    QLineEdit *txtIndex = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblStat[statCount] = {};
    QMenu *mnuMain = nullptr;
    QLabel *lblHint = nullptr;
};

#endif // WINDOWDRIVER_H
