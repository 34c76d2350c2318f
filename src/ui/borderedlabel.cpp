#include "borderedlabel.h"

#include <QPainter>

BorderedLabel::BorderedLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    // The text has a colour role of its own; the border keeps WindowText.
    setForegroundRole(QPalette::Text);
    setTextColour(palette().color(QPalette::WindowText));
}

void BorderedLabel::setTextColour(const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(foregroundRole(), colour);
    setPalette(colours);
}

void BorderedLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
