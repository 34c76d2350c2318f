#include "windowicon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstddef>
#include <iterator>

namespace {

#include "icons/iconpixels.inc"

static_assert(std::size(iconPixels) == size_t(iconWidth) * iconHeight);

} // namespace

namespace WindowIcon {

QIcon make()
{
    // The image only borrows the pixels; the pixmap is its own copy.
    const QImage image(reinterpret_cast<const uchar *>(iconPixels), iconWidth, iconHeight,
                       iconWidth * int(sizeof(quint32)), QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace WindowIcon
