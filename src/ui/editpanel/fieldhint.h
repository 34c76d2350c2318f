#ifndef FIELDHINT_H
#define FIELDHINT_H

#include <QLabel>

class QRect;
class QString;

// The hint that says why a text box refused a key or a paste. It lies in
// the window like a tooltip, but lets every click through to the control
// beneath it, and goes away at the next key press or click anywhere.
class FieldHint : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(FieldHint)

public:
    explicit FieldHint(QWidget *parent);

    // Shows text across band, in the parent's coordinates: centred in it
    // when it fits, and never below the parent's lower edge.
    void showHint(const QString &text, const QRect &band);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_watching = false;
};

#endif // FIELDHINT_H
