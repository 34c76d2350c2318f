#ifndef BORDEREDLABEL_H
#define BORDEREDLABEL_H

#include <QLabel>

// A centred plain-text label in a thin single-line border. The border is
// drawn in the window's text colour whatever colour the text is given, so a
// red or gray result does not colour its frame.
class BorderedLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(BorderedLabel)

public:
    // The border's width in pixels, inside the label's rectangle.
    static constexpr int borderWidth = 1;

    explicit BorderedLabel(QWidget *parent = nullptr);

    void setTextColour(const QColor &colour);
    // Sets the text and tells a screen reader that the label's value changed.
    void showText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // BORDEREDLABEL_H
