#ifndef WINDOWICON_H
#define WINDOWICON_H

class QIcon;

namespace WindowIcon {

// StarLoom's icon, from pixels built into the program: no image file is
// read and no image plugin loaded for it.
QIcon make();

} // namespace WindowIcon

#endif // WINDOWICON_H
