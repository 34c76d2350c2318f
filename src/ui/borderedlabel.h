#ifndef BORDEREDLABEL_H
#define BORDEREDLABEL_H

#include <QLabel>

// A centred plain-text label in a thin single-line border. The border is
// drawn in the window's text colour whatever colour the text is given, so a
// red or gray result does not colour its frame. A text wider than the label
// is drawn cut at its end with "…", and its tooltip then gives it whole;
// text() and what a screen reader reads stay the whole text.
class BorderedLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(BorderedLabel)

public:
    // The border's width in pixels, inside the label's rectangle.
    static constexpr int borderWidth = 1;

    explicit BorderedLabel(QWidget *parent = nullptr);

    void setTextColour(const QColor &colour);
    // Sets the text and tells a screen reader that the label's name changed.
    void showText(const QString &text);

    // What a screen reader reads the label as: the caption and the text
    // together ("보컬 -8"), the text alone without a caption, and the
    // accessible name while the label shows nothing.
    void setSpokenCaption(const QString &caption);
    QString spokenName() const;

    // The text as drawn: the whole text where it fits, else cut with "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateToolTip();

    QString m_caption;
};

#endif // BORDEREDLABEL_H
