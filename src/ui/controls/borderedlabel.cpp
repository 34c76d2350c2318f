#include "borderedlabel.h"

#include "boxborder.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// A screen reader reads a result as its stat and its text in one name, so
// that a review of the window and the label under the pointer both say
// "보컬 -8"; the text alone is the value.
class BorderedLabelAccessible : public QAccessibleWidget
{
public:
    explicit BorderedLabelAccessible(BorderedLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const BorderedLabel *>(widget());
        switch (t) {
        case QAccessible::Name:
            return label->spokenName();
        case QAccessible::Value:
            return label->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *accessibleBorderedLabel(const QString &className, QObject *object)
{
    if (className == QLatin1String("BorderedLabel") && object && object->isWidgetType())
        return new BorderedLabelAccessible(static_cast<BorderedLabel *>(object));
    return nullptr;
}

} // namespace

BorderedLabel::BorderedLabel(QWidget *parent)
    : QLabel(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleBorderedLabel);
        return true;
    }();
    Q_UNUSED(accessible);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    // The text has a colour role of its own; the border keeps WindowText.
    setForegroundRole(QPalette::Text);
    setTextColour(palette().color(QPalette::WindowText));
}

namespace {

// A colour's relative luminance, its channels taken as sRGB.
qreal luminance(const QColor &colour)
{
    const auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The contrast a colour is given on a dark palette. A small text needs
// 4.5:1 as drawn, but the strokes of a small font are drawn a pixel or less
// wide, mixed with the background at their edges (at a scale of 1 most of
// all); a colour of 7:1 keeps their darkest pixels above 5:1.
constexpr qreal readableContrast = 7;

} // namespace

qreal BorderedLabel::contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor BorderedLabel::readableColour(const QColor &colour, const QColor &background, const QColor &windowText)
{
    // A light palette keeps the colours as they are; a dark one, whose text
    // is lighter than its background, gets the colour mixed with white
    // just enough to reach the contrast. Text no lighter than the background
    // in any channel is no lighter as a whole: a light palette is told
    // without the luminance, whose power function the start need not load.
    const bool noChannelLighter = windowText.redF() <= background.redF()
        && windowText.greenF() <= background.greenF() && windowText.blueF() <= background.blueF();
    if (noChannelLighter || contrast(colour, background) >= readableContrast
        || luminance(windowText) <= luminance(background))
        return colour;
    // A table draws each of its few colours in every cell, and finding one
    // takes up to 255 mixes: each is found once for its background.
    static QHash<std::pair<QRgb, quint64>, QColor> found;
    const std::pair<QRgb, quint64> key(colour.rgb(), quint64(background.rgba64()));
    if (const auto kept = found.constFind(key); kept != found.constEnd())
        return *kept;
    QColor readable(Qt::white);
    for (int step = 1; step <= 255; ++step) {
        const auto mixed = [step](int channel) { return channel + ((255 - channel) * step + 127) / 255; };
        const QColor lighter(mixed(colour.red()), mixed(colour.green()), mixed(colour.blue()));
        if (contrast(lighter, background) >= readableContrast) {
            readable = lighter;
            break;
        }
    }
    // Bounded, whatever the palettes a long session goes through.
    if (found.size() >= 256)
        found.clear();
    found.insert(key, readable);
    return readable;
}

void BorderedLabel::setTextColour(const QColor &colour)
{
    m_colour = colour;
    applyTextColour();
}

void BorderedLabel::applyTextColour()
{
    // The label has no background of its own: the window's shows through.
    const QColor shown = readableColour(m_colour, palette().color(QPalette::Window),
                                        palette().color(QPalette::WindowText));
    bool same = true;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        same = same && palette().color(group, foregroundRole()) == shown;
    if (same && palette().isBrushSet(QPalette::Active, foregroundRole()))
        return;
    QPalette colours = palette();
    colours.setColor(foregroundRole(), shown);
    setPalette(colours);
}

void BorderedLabel::showText(const QString &text, const QString &spoken)
{
    if (text == this->text() && spoken == m_spoken)
        return;
    m_spoken = spoken;
    setText(text);
    updateToolTip();
    // With an accessible name of its own, QLabel reports no new text; the
    // name read out follows the text.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void BorderedLabel::setSpokenCaption(const QString &caption)
{
    m_caption = caption;
}

QString BorderedLabel::spokenName() const
{
    if (text().isEmpty())
        return accessibleName();
    const QString said = m_spoken.isEmpty() ? text() : m_spoken;
    return m_caption.isEmpty() ? said : m_caption + u' ' + said;
}

QString BorderedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void BorderedLabel::updateToolTip()
{
    const QString tip = shownText() == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
}

void BorderedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void BorderedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateToolTip();
    // A palette of the desktop's that changes (a dark theme chosen) is
    // read again.
    if (event->type() == QEvent::PaletteChange)
        applyTextColour();
}

void BorderedLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // Drawn as QLabel draws a plain text, but cut at its end where it is
    // too wide, rather than cut at both sides through a syllable.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
    drawBoxBorder(painter, rect(), palette().color(QPalette::WindowText));
}
