#include "signalcloser.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

// What every system does once its signal has reached the event loop.
void SignalCloser::closeWithoutAsking()
{
    // An open menu or question box is dismissed first, as Escape would, so
    // that nothing is left waiting for an answer once the window is gone;
    // so is any box the close itself opens (a save that failed): no one may
    // be there to answer it.
    if (!m_closing) {
        m_closing = true;
        qApp->installEventFilter(this);
    }
    // Told first, so that a box's end below is known as the signal's.
    emit closeRequested();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

bool SignalCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_window && widget->isWindow()
            && (widget->isModal() || widget->windowType() == Qt::Popup)) {
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
