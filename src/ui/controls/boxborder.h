#ifndef BOXBORDER_H
#define BOXBORDER_H

#include <QFrame>
#include <QProxyStyle>

class QColor;
class QPainter;
class QRect;

// A thin single-line border along the inside of rect, one logical pixel
// wide. Each side is filled as a band of its own rather than stroked as a
// line: on a screen scaled by 125 %, 150 % or 175 % a control's edge falls
// between device pixels, and a line stroked on it lands on the pixels the
// control does not own, so the box would lose its top or left side.
void drawBoxBorder(QPainter &painter, const QRect &rect, const QColor &colour);

// An unfilled rectangle: a plain box frame drawn as drawBoxBorder draws it,
// in the window's text colour.
class OutlineFrame : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(OutlineFrame)

public:
    explicit OutlineFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The style of a list whose frame is the style's plain outline (Fusion's):
// the outline drawn as drawBoxBorder draws it, in the style's own colour.
// Any other style draws its frame as it would.
class OutlineFrameStyle : public QProxyStyle
{
public:
    // A style of its own, made from the application's style.
    OutlineFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

private:
    bool m_plainOutline;
};

#endif // BOXBORDER_H
