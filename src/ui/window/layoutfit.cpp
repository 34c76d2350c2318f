#include "layoutfit.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRectF>
#include <QScreen>
#include <QSizeF>
#include <QTextLayout>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// What centring a text in a box depends on: the line's own height (which
// takes in the fallback fonts that draw Hangul), its advance and the
// glyphs' ink.
struct TextMeasure
{
    qreal ascent;
    qreal descent;
    qreal width;
    QRectF ink;
};

TextMeasure measure(const QFont &font, const QFontMetricsF &metrics, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return {line.ascent(), line.descent(), line.naturalTextWidth(), metrics.tightBoundingRect(text)};
}

// Every text of a layout measured in one font, once: whether they fit at a
// scale is then arithmetic, so that finding the scale costs no text layout
// per width tried.
class FontMeasures
{
public:
    FontMeasures(const QFont &font, const FitDemands &demands) : m_demands(demands)
    {
        const QFontMetricsF metrics(font);
        m_captions.reserve(size_t(demands.captions.size()));
        for (qsizetype i = 0; i < demands.captions.size(); ++i) {
            // The same word in two places is measured once.
            qsizetype same = 0;
            while (same < i && demands.captions[same].text != demands.captions[i].text)
                ++same;
            m_captions.push_back(same < i ? m_captions[size_t(same)]
                                          : measure(font, metrics, demands.captions[i].text));
        }
        m_sample = measure(font, metrics, demands.lineSample);
    }

    // Whether every caption fits its place and a line of any record text
    // fits the height of a caption and of every line box.
    bool fit(int width) const
    {
        for (qsizetype i = 0; i < m_demands.captions.size(); ++i) {
            const FitDemands::Caption &caption = m_demands.captions[i];
            if (!inkFits(m_captions[size_t(i)], QSizeF(pixels(caption.width, width), pixels(caption.height, width))))
                return false;
        }
        return inkFits(m_sample, QSizeF(std::numeric_limits<int>::max() / 2, lineHeight(width)));
    }

    const QRectF &inkOfInkCaption() const { return m_captions[size_t(m_demands.inkCaption)].ink; }

private:
    int pixels(int twips, int width) const { return twipsToPixels(twips, width, m_demands.clientTwips); }

    // The height a line of any record text has to fit: that of a caption
    // and of the inside of a line box, whichever is least.
    int lineHeight(int width) const
    {
        int height = std::numeric_limits<int>::max();
        for (const FitDemands::Caption &caption : m_demands.captions)
            height = std::min(height, pixels(caption.height, width));
        for (const FitDemands::LineBox &box : m_demands.lineBoxes)
            height = std::min(height, pixels(box.height, width) - 2 * box.inset);
        return height;
    }

    // Whether the text keeps all its ink inside the box when it is centred
    // there as a label centres it: the line's height sets the baseline, and
    // the ink must stay within the box on every side. The ink gets half a
    // pixel more on each side: drawing puts the baseline on a whole pixel,
    // and hinting and smoothing reach a little past the measured outline.
    static bool inkFits(const TextMeasure &text, const QSizeF &box)
    {
        constexpr qreal allowance = 0.5;
        const qreal baseline = (box.height() - text.ascent - text.descent) / 2 + text.ascent;
        const qreal left = (box.width() - text.width) / 2;
        const QRectF ink = text.ink.translated(left, baseline).adjusted(-allowance, -allowance, allowance, allowance);
        return ink.top() >= 0 && ink.bottom() <= box.height() && ink.left() >= 0 && ink.right() <= box.width()
            && text.width <= box.width();
    }

    const FitDemands &m_demands;
    std::vector<TextMeasure> m_captions;
    TextMeasure m_sample{};
};

// The narrowest client at which every text fits; the fit only grows with
// the client, so halving the range finds it. Far beyond any desktop font,
// the search stops.
int narrowestFittingWidth(const FontMeasures &texts, int unscaledWidth)
{
    int low = unscaledWidth;
    int high = 8 * unscaledWidth;
    if (texts.fit(low))
        return low;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (texts.fit(middle))
            high = middle;
        else
            low = middle;
    }
    return high;
}

// The rows of pixels that ink covers when drawn on a whole-pixel baseline,
// for outline edges at top and bottom (y down from the baseline).
int inkRows(qreal top, qreal bottom)
{
    return int(std::ceil(bottom) - std::floor(top));
}

// The desktop font's size in pixels, fractions kept: 11 pt at 96 dpi is
// 14.67 px, drawn as such.
qreal pixelSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return font.pointSizeF() * dpi / 72;
}

// The font as a screen of one device pixel a logical pixel measures it.
// Qt draws text unhinted on a scaled screen (QT_SCALE_FACTOR, Xft.dpi 144
// or 192, a Windows display at 150 %), and unhinted outlines measure a
// little taller in logical pixels than the hinted ones of an unscaled
// screen; judged so, the layout would grow on every scaled screen instead
// of being the same window at that scale. The fit is therefore judged with
// the hinting an unscaled screen draws with (on Linux the vertical hinting
// of the desktop's usual font settings, on Windows full hinting), and the
// window is then drawn at the screen's own resolution, where the finer
// pixels only round its ink closer to the outline.
QFont asOnAnUnscaledScreen(const QFont &font)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->devicePixelRatio() == 1 || font.hintingPreference() != QFont::PreferDefaultHinting)
        return font;
    QFont measured = font;
#if defined(Q_OS_WIN)
    measured.setHintingPreference(QFont::PreferFullHinting);
#elif defined(Q_OS_LINUX)
    measured.setHintingPreference(QFont::PreferVerticalHinting);
#else
#error "No system files for this system: see the README, Another system"
#endif
    return measured;
}

} // namespace

int twipsToPixels(int twips, int clientWidth, int clientTwips)
{
    return int((2 * qint64(twips) * clientWidth + clientTwips) / (2 * qint64(clientTwips)));
}

LayoutFit fitLayout(const QFont &desktopFont, const FitDemands &demands)
{
    // The layout is first measured in the desktop's own font; the fit scales
    // with the font, so that measure also tells which smaller size would fit
    // unscaled. Each size tried is measured once.
    const QFont measured = asOnAnUnscaledScreen(desktopFont);
    const FontMeasures desktop(measured, demands);
    const int needed = narrowestFittingWidth(desktop, demands.unscaledWidth);
    if (needed == demands.unscaledWidth)
        return {desktopFont, demands.unscaledWidth};

    // A size whose Hangul ink is at most a pixel short of the desktop's keeps
    // the layout at 15 twips a pixel, the size the window was drawn at. The
    // fit scales with the size, but hinting lets a small size fit a little
    // more than the proportion says: sizes up to a pixel past it are tried,
    // from the largest down, and none that the proportion rules out.
    const qreal desktopPixels = pixelSize(desktopFont);
    const QRectF desktopInk = desktop.inkOfInkCaption();
    const int leastRows = inkRows(desktopInk.top(), desktopInk.bottom()) - 1;
    const int proportional = int(std::floor(desktopPixels * demands.unscaledWidth / needed)) + 1;
    QFont font = measured;
    for (int size = std::min(proportional, int(std::ceil(desktopPixels)) - 1); size > 0; --size) {
        const qreal ratio = size / desktopPixels;
        if (inkRows(desktopInk.top() * ratio, desktopInk.bottom() * ratio) < leastRows)
            break;
        font.setPixelSize(size);
        const FontMeasures texts(font, demands);
        const QRectF ink = texts.inkOfInkCaption();
        if (texts.fit(demands.unscaledWidth) && inkRows(ink.top(), ink.bottom()) >= leastRows) {
            font.setHintingPreference(desktopFont.hintingPreference());
            return {font, demands.unscaledWidth};
        }
    }
    // Otherwise the text stays at the desktop's size and the layout grows.
    return {desktopFont, needed};
}
