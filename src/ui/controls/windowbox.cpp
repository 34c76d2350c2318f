#include "windowbox.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Keeps an open box centred over its window and gives it the focus.
class BoxKeeper : public QObject
{
public:
    BoxKeeper(QDialog &box, QWidget *window) : m_box(&box), m_window(window)
    {
        box.installEventFilter(this);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_box) {
                centre();
                // Once the box is mapped, so that the window system takes
                // the request.
                QTimer::singleShot(0, this, [this] {
                    if (m_box && m_box->isVisible()) {
                        centre();
                        m_box->raise();
                        m_box->activateWindow();
                    }
                });
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            centre();
            break;
        case QEvent::Paint:
            // A window manager may frame the box only after it was placed,
            // with no move or resize to tell: the first paint that finds
            // another frame than the one it was centred with places it again.
            if (watched == m_box && m_box->frameGeometry().size() != m_centredSize)
                centre();
            break;
        case QEvent::WindowActivate:
            // By then a window manager has framed and placed the box: it
            // goes over the window again, frame and all.
            if (watched == m_box)
                centre();
            // The waiting window clicked on: its box comes forward.
            if (watched == m_window && m_box && m_box->isVisible()) {
                m_box->raise();
                m_box->activateWindow();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void centre()
    {
        if (!m_box || !m_window || m_centring)
            return;
        m_centring = true;
        const QRect window = m_window->frameGeometry();
        // The box's frame is known once it is shown; before, its size. While
        // the window manager reframes it, the frame can read smaller than the
        // box itself, which is never its size.
        const QSize size = m_box->isVisible() ? m_box->frameGeometry().size().expandedTo(m_box->size())
                                              : m_box->size();
        m_centredSize = size;
        QPoint topLeft = window.topLeft()
            + QPoint((window.width() - size.width()) / 2, (window.height() - size.height()) / 2);
        // Whole on the window's screen where it fits there.
        if (const QScreen *screen = m_window->screen()) {
            const QRect room = screen->availableGeometry();
            topLeft.setX(std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - size.width())));
            topLeft.setY(std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - size.height())));
        }
        if (m_box->pos() != topLeft)
            m_box->move(topLeft);
        m_centring = false;
    }

    QPointer<QDialog> m_box;
    QPointer<QWidget> m_window;
    bool m_centring = false;
    QSize m_centredSize;
};

} // namespace

int execOverWindow(QDialog &box, QWidget *window)
{
    if (!window)
        return box.exec();
    if (box.parentWidget() != window)
        box.setParent(window, box.windowFlags());
    box.setWindowModality(Qt::WindowModal);
    BoxKeeper keeper(box, window);
    return box.exec();
}
