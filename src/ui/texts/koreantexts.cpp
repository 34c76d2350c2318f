/*
 * Puts Qt's own texts and the message boxes' standard buttons into Korean.
 */
#include "koreantexts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTranslator>

QTranslator *installKoreanTranslation(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    // Both steps can fail; the translator is then deleted at once, instead of staying with app
    // until it ends.
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

void setKoreanButtonTexts(QMessageBox &box)
{
    const struct
    {
        QMessageBox::StandardButton button;
        const char16_t *text;
    } texts[] = {
        {QMessageBox::Ok, u"확인"},
        {QMessageBox::Yes, u"예(&Y)"},
        {QMessageBox::No, u"아니요(&N)"},
    };
    // button() returns null for a button the box lacks, so any mix of the three works.
    for (const auto &entry : texts) {
        if (QAbstractButton *button = box.button(entry.button))
            button->setText(QString::fromUtf16(entry.text));
    }
}
