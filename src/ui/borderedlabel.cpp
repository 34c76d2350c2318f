#include "borderedlabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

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

void BorderedLabel::showText(const QString &text, const QString &spoken)
{
    if (text == this->text() && spoken == m_spoken)
        return;
    m_spoken = spoken;
    setText(text);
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

void BorderedLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
