// The floor that Qt itself sets: a bare window of StarLoom's size and title
// that shows, and closes when asked, and does nothing else.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("StarLoom V.2 - for QZ."));
    window.setFixedSize(497, 197);
    window.show();
    return app.exec();
}
