#include "borderedlabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// A screen reader hears the label by the name the window gives it ("보컬
// 결과") and its text as the value, so a result is tied to its stat.
class BorderedLabelAccessible : public QAccessibleWidget
{
public:
    explicit BorderedLabelAccessible(QWidget *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const QString shown = static_cast<const QLabel *>(widget())->text();
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? shown : widget()->accessibleName();
        case QAccessible::Value:
            return shown;
        case QAccessible::Description:
            return widget()->accessibleDescription().isEmpty() ? shown : widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *accessibleBorderedLabel(const QString &className, QObject *object)
{
    if (className == QLatin1String("BorderedLabel") && object && object->isWidgetType())
        return new BorderedLabelAccessible(static_cast<QWidget *>(object));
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
    setText(text);
    // With a name of its own the label does not report a new text; the
    // value and the description follow the text.
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void BorderedLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
