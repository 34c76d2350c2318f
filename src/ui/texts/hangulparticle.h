#ifndef HANGULPARTICLE_H
#define HANGULPARTICLE_H

#include <QString>
#include <QStringView>

// Korean particles take their form from the sound that ends the word before
// them: 파일을 but 폴더를. Messages that put a name in front of a particle
// choose it here, so "wayland" gets 를 and "xcb" gets 를 as a reader says
// them.
namespace HangulParticle {

enum class Particle {
    EulReul, // 을/를
    IGa,     // 이/가
    EunNeun, // 은/는
    WaGwa,   // 와/과
    EuroRo,  // 으로/로
};

// The form of the particle that follows word. The word's last letter or
// digit decides (closing quotes, brackets and the like are passed over): a
// Hangul syllable by its final consonant, a Latin letter or a digit by its
// Korean name (b 비, l 엘, 1 일, 2 이). Where that sound is unknown, a
// symbol or a Chinese character, both forms stand, as in 을(를).
QString after(QStringView word, Particle particle);

} // namespace HangulParticle

#endif // HANGULPARTICLE_H
