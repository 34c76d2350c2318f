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
    // Sets the text and tells a screen reader that the label's name changed.
    // spoken, when given, is the text in the words a reader says for it.
    void showText(const QString &text, const QString &spoken = QString());

    // What a screen reader reads the label as: the caption and the text, or
    // its spoken words, together ("보컬 8 부족"), the text alone without a
    // caption, and the accessible name while the label shows nothing.
    void setSpokenCaption(const QString &caption);
    QString spokenName() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QString m_spoken;
};

#endif // BORDEREDLABEL_H
