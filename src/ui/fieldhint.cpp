/*
 * Lays a wrapped label over its parent and watches the whole application's events while it shows.
 * showHint() installs the event filter, eventFilter() hides the label at the next input, and
 * hideEvent() removes the filter again, whatever hid the label.
 */
#include "fieldhint.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QRect>
#include <QToolTip>

#include <algorithm>

FieldHint::FieldHint(QWidget *parent)
    : QLabel(parent)
{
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
    setText(text);
    const int height = heightForWidth(band.width());
    // A hint taller than the band starts at the band's top: band top 100, height 20 and hint
    // height 36 give 100. In a parent 120 high it then moves up to 84.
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
        // Composed text arrives here rather than as key presses; an event with neither string
        // typed nothing, so the hint stays.
        const auto *input = static_cast<QInputMethodEvent *>(event);
        if (!input->commitString().isEmpty() || !input->preeditString().isEmpty())
            hide();
        break;
    }
    default:
        break;
    }
    // The base class returns false, so the input that hides the hint still reaches its target.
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
