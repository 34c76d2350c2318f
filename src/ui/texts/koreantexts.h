#ifndef KOREANTEXTS_H
#define KOREANTEXTS_H

class QApplication;
class QMessageBox;
class QTranslator;

// Installs Qt's own Korean texts (the text boxes' context menu, standard
// dialog buttons) whatever the user's locale: the whole interface is Korean.
// Returns the translator, owned by app, or nullptr when Qt's Korean
// translation is not installed on this system.
QTranslator *installKoreanTranslation(QApplication &app);

// Gives a message box's standard buttons Korean texts of our own, so that a
// box reads the same with or without Qt's Korean translation.
void setKoreanButtonTexts(QMessageBox &box);

#endif // KOREANTEXTS_H
