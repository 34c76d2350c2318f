// The floor that Qt itself sets: a bare window of StarLoom's size and title
// that shows, and closes when asked, and does nothing else. With --text it
// also shows one Korean caption, so it pays for loading the fonts as well:
// the part of a start that any window with Korean text pays.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("StarLoom V.2 - for QZ."));
    window.setFixedSize(497, 197);
    if (app.arguments().contains(QStringLiteral("--text")))
        new QLabel(QStringLiteral("아이돌명"), &window);
    window.show();
    return app.exec();
}
