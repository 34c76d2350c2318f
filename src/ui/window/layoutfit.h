#ifndef LAYOUTFIT_H
#define LAYOUTFIT_H

#include <QFont>
#include <QList>
#include <QString>

// The window's text font and the client width its twips layout is drawn at.
struct LayoutFit
{
    QFont font;
    int clientWidth;
};

// What a twips layout asks of its texts, at a scale given as the client's
// width in pixels.
struct FitDemands
{
    // The client's width in twips, and in pixels at 15 twips a pixel.
    int clientTwips;
    int unscaledWidth;
    // A caption, centred in a box of its own, in twips.
    struct Caption
    {
        QString text;
        int width;
        int height;
    };
    QList<Caption> captions;
    // The caption whose Hangul ink the window matches to the desktop's.
    int inkCaption;
    // Boxes a line of record text is drawn in: their height in twips, less
    // an inset in pixels (a border) at the top and at the bottom.
    struct LineBox
    {
        int height;
        int inset;
    };
    QList<LineBox> lineBoxes;
    // A line with the tallest shapes the record texts have.
    QString lineSample;
};

// The desktop's font, at a size whose Hangul ink is at most a pixel short of
// the desktop's where that fits the layout at 15 twips a pixel, and
// otherwise at the desktop's own size in a layout grown until every text
// fits.
LayoutFit fitLayout(const QFont &desktopFont, const FitDemands &demands);

// A length in twips as pixels of a client clientWidth pixels wide.
int twipsToPixels(int twips, int clientWidth, int clientTwips);

#endif // LAYOUTFIT_H
