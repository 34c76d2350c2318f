#ifndef BORDEREDLABEL_H
#define BORDEREDLABEL_H

#include <QColor>
#include <QLabel>
#include <QString>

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

    // The text's colour. On a dark palette, where the colour would stand
    // less than 7:1 against the window's background, the label draws a
    // lighter colour of its hue that reaches that contrast instead, so that
    // the text's drawn strokes stand well above 4.5:1; on a light palette
    // it draws the colour as given.
    void setTextColour(const QColor &colour);
    QColor textColour() const { return m_colour; }
    static QColor readableColour(const QColor &colour, const QColor &background, const QColor &windowText);
    // The contrast of two colours as WCAG measures it, from 1 to 21.
    static qreal contrast(const QColor &a, const QColor &b);
    // Sets the text and tells a screen reader that the label's name changed.
    // spoken, when given, is the text in the words a reader says for it.
    void showText(const QString &text, const QString &spoken = QString());

    // What a screen reader reads the label as: the caption and the text, or
    // its spoken words, together ("보컬 8 부족"), the text alone without a
    // caption, and the accessible name while the label shows nothing.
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
    void applyTextColour();

    QString m_caption;
    QString m_spoken;
    QColor m_colour;
};

#endif // BORDEREDLABEL_H
