// The floors that Qt itself sets for StarLoom's window. Plain: a bare window
// of StarLoom's size and title that shows, and closes when asked, and does
// nothing else. --text: the same with one Korean caption, so it pays for
// loading the fonts as well, the part of a start that any window with Korean
// text pays. --widgets: the window's own controls, in their places, with no
// data, no files and no icon: a table view with the seven Korean headers,
// two drop-down lists, the captions, bordered labels, boxes, buttons and the
// context menu, in a 10 px font, the headers measured in their regular font, which is what any program with this window
// pays before it reads a record. --widgets --rows N: the same window whose
// table shows N rows of the sample's shape from a model that holds no data,
// so it pays for the view's rows (their places in the vertical header) and
// their first paint, but reads no file. Built from Qt alone, so that no
// change to StarLoom moves it.

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QModelIndex>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QStandardItemModel>
#include <QString>
#include <QStyle>
#include <QStringList>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVariant>
#include <QWidget>

namespace {

// The header's sections measured in the font they are drawn in, as the
// window's roster does, rather than in Qt's bold: no bold font to load.
class RegularHeader : public QHeaderView
{
public:
    explicit RegularHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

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

// N rows of seven fields that cycle through the sample's five idols: the
// texts are made when a cell is drawn, as a model over a file's bytes would.
class RowsModel : public QAbstractTableModel
{
public:
    RowsModel(int rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 7; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        static const char *const rows[5][7] = {
            {"한별", "가수", "72", "35", "41", "66", "18"}, {"서아", "가수", "55", "22", "30", "48", "64"},
            {"도윤", "연기", "24", "81", "52", "33", "27"}, {"하린", "연기", "66", "58", "37", "61", "15"},
            {"지호", "MC", "38", "44", "79", "35", "71"},
        };
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return QString::fromUtf8(rows[index.row() % 5][index.column()]);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
            return m_headers.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const int m_rows;
    const QStringList m_headers{QStringLiteral("아이돌명"), QStringLiteral("직업"), QStringLiteral("보컬"),
                                QStringLiteral("연기"),     QStringLiteral("스피치"), QStringLiteral("댄스"),
                                QStringLiteral("외국어")};
};

// StarLoom's layout in twips, at 15 twips a pixel.
struct Place
{
    int left;
    int top;
    int width;
    int height;
};

QRect pixels(const Place &place)
{
    return QRect(place.left / 15, place.top / 15, place.width / 15, place.height / 15);
}

void addControls(QWidget *window, int rows)
{
    QFont font = window->font();
    font.setPixelSize(10);
    window->setFont(font);

    auto *frame = new QFrame(window);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setGeometry(pixels({120, 3120, 7215, 1335}));

    QAbstractItemModel *model = nullptr;
    if (rows > 0) {
        model = new RowsModel(rows, window);
    } else {
        auto *empty = new QStandardItemModel(0, 7, window);
        empty->setHorizontalHeaderLabels({QStringLiteral("아이돌명"), QStringLiteral("직업"), QStringLiteral("보컬"),
                                          QStringLiteral("연기"), QStringLiteral("스피치"), QStringLiteral("댄스"),
                                          QStringLiteral("외국어")});
        model = empty;
    }
    auto *list = new QTableView(window);
    list->setHorizontalHeader(new RegularHeader(list));
    list->horizontalHeader()->setHighlightSections(false);
    list->setShowGrid(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setGeometry(pixels({120, 120, 7215, 1455}));
    for (int column = 2; column < 7; ++column)
        list->setColumnWidth(column, 800 / 15);

    auto *add = new QPushButton(QStringLiteral("아이돌 추가"), window);
    add->setGeometry(pixels({5760, 1680, 1575, 255}));

    const QString captions[] = {
        QStringLiteral("보컬"), QStringLiteral("연기"), QStringLiteral("스피치"), QStringLiteral("댄스"),
        QStringLiteral("외국어"), QStringLiteral("외국어"), QStringLiteral("댄스"), QStringLiteral("스피치"),
        QStringLiteral("연기"), QStringLiteral("보컬"), QStringLiteral("아이돌명"),
    };
    const Place captionPlaces[] = {
        {2295, 2160, 360, 180}, {3375, 2160, 360, 180}, {4365, 2160, 540, 180}, {5535, 2160, 360, 180},
        {6525, 2160, 540, 180}, {6510, 3240, 540, 180}, {5520, 3240, 360, 180}, {4350, 3240, 540, 180},
        {3360, 3240, 360, 180}, {2280, 3240, 360, 180}, {660, 3240, 720, 180},
    };
    for (int i = 0; i < 11; ++i) {
        auto *caption = new QLabel(captions[i], window);
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(pixels(captionPlaces[i]));
    }

    const Place boxedPlaces[] = {
        {240, 2160, 1575, 210}, {2040, 2520, 870, 210}, {3120, 2520, 870, 210},
        {4200, 2520, 870, 210}, {5280, 2520, 870, 210}, {6360, 2520, 870, 210},
    };
    for (const Place &place : boxedPlaces) {
        auto *label = new QLabel(window);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(pixels(place));
    }

    auto *jobs = new QComboBox(window);
    jobs->setGeometry(pixels({240, 2475, 1575, 300}));
    auto *categories = new QComboBox(window);
    categories->addItems({QStringLiteral("가수"), QStringLiteral("연기"), QStringLiteral("MC")});
    categories->setCurrentIndex(-1);
    categories->setGeometry(pixels({480, 3960, 1095, 300}));

    const Place boxPlaces[] = {
        {480, 3600, 1095, 270}, {2040, 3600, 855, 270}, {3120, 3600, 855, 270},
        {4200, 3600, 855, 270}, {5280, 3600, 855, 270}, {6360, 3600, 855, 270},
    };
    for (const Place &place : boxPlaces) {
        auto *box = new QLineEdit(window);
        box->setGeometry(pixels(place));
    }
    auto *index = new QLineEdit(window);
    index->setGeometry(pixels({1920, 3960, 1095, 270}));
    index->setVisible(false);

    auto *save = new QPushButton(QStringLiteral("저장(&S)"), window);
    save->setGeometry(pixels({4800, 3960, 1095, 375}));

    auto *menu = new QMenu(QStringLiteral("메뉴"), window);
    menu->setFont(font);
    menu->addAction(QStringLiteral("아이돌 수정(&M)"));
    menu->addAction(QStringLiteral("아이돌 삭제(&D)"));

    // Browse mode: the edit panel is hidden until Add or Modify.
    frame->hide();
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->y() >= frame->y())
            child->hide();
    }
    list->setFocus();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("StarLoom V.2 - for QZ."));
    window.setFixedSize(497, 197);
    if (app.arguments().contains(QStringLiteral("--text")))
        new QLabel(QStringLiteral("아이돌명"), &window);
    else if (app.arguments().contains(QStringLiteral("--widgets"))) {
        const qsizetype at = app.arguments().indexOf(QStringLiteral("--rows"));
        addControls(&window, at >= 0 && at + 1 < app.arguments().size() ? app.arguments().at(at + 1).toInt() : 0);
    }
    window.show();
    return app.exec();
}
