#include "fieldhint.h"

#include "accessibletext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QRect>
#include <QString>
#include <QToolTip>

#include <algorithm>

namespace {

// A screen reader announces a notification as it comes into view, and reads
// its text: the hint is named and read by what it says.
class FieldHintAccessible : public QAccessibleWidget
{
public:
    explicit FieldHintAccessible(QLabel *hint)
        : QAccessibleWidget(hint, QAccessible::Notification), m_text([hint] { return hint->text(); })
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(&m_text);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        const QString shown = static_cast<const QLabel *>(widget())->text();
        if (t == QAccessible::Name && !shown.isEmpty())
            return shown;
        return QAccessibleWidget::text(t);
    }

private:
    AccessibleShownText m_text;
};

QAccessibleInterface *accessibleFieldHint(const QString &className, QObject *object)
{
    if (className == QLatin1String("FieldHint") && object && object->isWidgetType())
        return new FieldHintAccessible(static_cast<QLabel *>(object));
    return nullptr;
}

} // namespace

FieldHint::FieldHint(QWidget *parent)
    : QLabel(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFieldHint);
        return true;
    }();
    Q_UNUSED(accessible);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMargin(2);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // A click meant for the control beneath must reach it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FieldHint::showHint(const QString &text, const QRect &band)
{
    // A screen reader announces the hint as it comes into view; a new hint
    // over one still shown comes into view afresh.
    if (isVisible() && text != this->text())
        hide();
    setText(text);
    // The hint is read by its text: a reader that holds the name from
    // before has the new one by the time the hint comes into view.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    const int height = heightForWidth(band.width());
    int top = band.top() + std::max(0, (band.height() - height) / 2);
    if (parentWidget())
        top = std::max(0, std::min(top, parentWidget()->height() - height));
    setGeometry(band.left(), top, band.width(), height);
    raise();
    show();
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

bool FieldHint::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        hide();
        break;
    case QEvent::InputMethod: {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        if (!input->commitString().isEmpty() || !input->preeditString().isEmpty())
            hide();
        break;
    }
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}

void FieldHint::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    m_watching = false;
    QLabel::hideEvent(event);
    // Hidden with its window, it stays hidden when the window comes back.
    if (!isHidden())
        hide();
}
