/*
 * Draws box outlines as filled bands, both for a frame widget and for a proxy style that replaces
 * only Fusion's frame primitive.
 */
#include "boxborder.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyleFactory>
#include <QStyleOption>

void drawBoxBorder(QPainter &painter, const QRect &rect, const QColor &colour)
{
    // With a side under 2 there is no inside, and the side bands' height could go negative.
    if (rect.width() < 2 || rect.height() < 2) {
        painter.fillRect(rect, colour);
        return;
    }
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    // The sides leave out both corner rows, so a translucent colour is not laid twice: a box 6
    // high gets sides of 4.
    painter.fillRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2), colour);
    painter.fillRect(QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2), colour);
}

OutlineFrame::OutlineFrame(QWidget *parent)
    : QFrame(parent)
{
    // Still sets the frame width that insets the contents, though paintEvent draws the border.
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void OutlineFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawBoxBorder(painter, rect(), palette().color(QPalette::WindowText));
}

// The proxy owns its base style, so it gets a new instance rather than the application's own.
OutlineFrameStyle::OutlineFrameStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      m_plainOutline(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
{
}

void OutlineFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (element == PE_Frame && m_plainOutline && option) {
        // Fusion's frame: its outline colour, the window's darkened, a little lighter.
        drawBoxBorder(*painter, option->rect, option->palette.window().color().darker(140).lighter(108));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
