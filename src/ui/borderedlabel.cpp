#include "borderedlabel.h"

#include "boxborder.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStyle>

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

void BorderedLabel::setTextColour(const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(foregroundRole(), colour);
    setPalette(colours);
}

void BorderedLabel::showText(const QString &text)
{
    if (text == this->text())
        return;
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
    return m_caption.isEmpty() ? text() : m_caption + u' ' + text();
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
