// A plain label in the desktop's font, as any other program of the desktop
// shows its text, for the end-to-end test to compare the window's text with.
//   desktoplabel TEXT
// The window is titled "desktop label" and holds TEXT centred, with room
// around it. The desktop's font goes to standard output as "desktop font:
// FAMILY POINTS", as a GTK settings file names it.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("아이돌명"));
    label.setWindowTitle(QStringLiteral("desktop label"));
    label.setAlignment(Qt::AlignCenter);
    label.setMargin(label.fontMetrics().height());
    label.show();
    const QFont font = QApplication::font();
    std::printf("desktop font: %s %g\n", font.family().toUtf8().constData(), font.pointSizeF());
    std::fflush(stdout);
    return app.exec();
}
