/*
 * Holds the table of where the window's controls lie and answers questions from it. controlName()
 * works out a control's text from its enumerator's number, and placement() searches the table for
 * its row. listing() walks the same table, names each row through controlName() and adds the
 * client area of both modes. The tables are constant, so the calls can come in any order.
 */
#include "windowlayout.h"

#include <QLatin1String>
#include <QStringList>

namespace WindowLayout {

namespace {

QString indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

QString line(const QString &name, int left, int top, int width, int height)
{
    // The name is filled in first, so a percent sign with a digit in it would be taken for one of
    // the numbers' places; the names passed here hold none.
    return QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(left).arg(top).arg(width).arg(height);
}

} // namespace

// Rows follow the picture, not the enum: lbl(10) down to lbl(5) run from left to right. The size
// comes from the enum, so a surplus row does not compile, but a forgotten one leaves a zeroed
// entry that reads as lstIdol. Stat columns are 1080 twips apart, and a result's caption shares
// its centre: lbl(0) at 2295 + 180 and lblStat(0) at 2040 + 435 both give 2475.
const std::array<Placement, controlCount - 1> placements = {{
    {Control::lstIdol, 120, 120, 7215, 1455},
    {Control::cmdAdd, 5760, 1680, 1575, 255},
    {Control::lblName, 240, 2160, 1575, 210},
    {lbl(0), 2295, 2160, 360, 180},
    {lbl(1), 3375, 2160, 360, 180},
    {lbl(2), 4365, 2160, 540, 180},
    {lbl(3), 5535, 2160, 360, 180},
    {lbl(4), 6525, 2160, 540, 180},
    {Control::cmbIndex, 240, 2475, 1575, 300},
    {lblStat(0), 2040, 2520, 870, 210},
    {lblStat(1), 3120, 2520, 870, 210},
    {lblStat(2), 4200, 2520, 870, 210},
    {lblStat(3), 5280, 2520, 870, 210},
    {lblStat(4), 6360, 2520, 870, 210},
    {Control::Shape1, 120, 3120, 7215, 1335},
    {lbl(10), 660, 3240, 720, 180},
    {lbl(9), 2280, 3240, 360, 180},
    {lbl(8), 3360, 3240, 360, 180},
    {lbl(7), 4350, 3240, 540, 180},
    {lbl(6), 5520, 3240, 360, 180},
    {lbl(5), 6510, 3240, 540, 180},
    {Control::txtName, 480, 3600, 1095, 270},
    {txtStat(0), 2040, 3600, 855, 270},
    {txtStat(1), 3120, 3600, 855, 270},
    {txtStat(2), 4200, 3600, 855, 270},
    {txtStat(3), 5280, 3600, 855, 270},
    {txtStat(4), 6360, 3600, 855, 270},
    {Control::cmbSet, 480, 3960, 1095, 300},
    {Control::txtIndex, 1920, 3960, 1095, 270},
    {Control::cmdSave, 4800, 3960, 1095, 375},
}};

QString controlName(Control control)
{
    // Indexed controls beyond the first have no enumerator of their own, so each family is
    // recognised by its range, which ends before the next named control. With lblFirst at 3,
    // lbl(3) is 6 and gives back the index 3.
    const int c = int(control);
    if (c >= int(Control::lblFirst) && c < int(Control::cmbIndex))
        return indexed("lbl", c - int(Control::lblFirst));
    if (c >= int(Control::lblStatFirst) && c < int(Control::Shape1))
        return indexed("lblStat", c - int(Control::lblStatFirst));
    if (c >= int(Control::txtStatFirst) && c < int(Control::cmbSet))
        return indexed("txtStat", c - int(Control::txtStatFirst));
    switch (control) {
    case Control::lstIdol:
        return QStringLiteral("lstIdol");
    case Control::cmdAdd:
        return QStringLiteral("cmdAdd");
    case Control::lblName:
        return QStringLiteral("lblName");
    case Control::cmbIndex:
        return QStringLiteral("cmbIndex");
    case Control::Shape1:
        return QStringLiteral("Shape1");
    case Control::txtName:
        return QStringLiteral("txtName");
    case Control::cmbSet:
        return QStringLiteral("cmbSet");
    case Control::txtIndex:
        return QStringLiteral("txtIndex");
    case Control::cmdSave:
        return QStringLiteral("cmdSave");
    case Control::lblHint:
        return QStringLiteral("lblHint");
    default:
        break;
    }
    Q_UNREACHABLE();
    return QString();
}

const Placement &placement(Control control)
{
    // The hint has no row in the table, so it must be answered before the search.
    if (control == Control::lblHint)
        return hintBand;
    // The row order differs from the enumerators', so the control's number cannot serve as an
    // index.
    for (const Placement &place : placements) {
        if (place.control == control)
            return place;
    }
    Q_UNREACHABLE();
    return hintBand;
}

QString listing()
{
    QStringList lines;
    for (const Placement &place : placements)
        lines << line(controlName(place.control), place.left, place.top, place.width, place.height);
    // The client lines come after all controls, browse mode first, and the last line ends with a
    // newline too.
    lines << line(QStringLiteral("client-browse"), 0, 0, clientWidth, browseClientHeight);
    lines << line(QStringLiteral("client-edit"), 0, 0, clientWidth, editClientHeight);
    return lines.join(u'\n') + u'\n';
}

} // namespace WindowLayout
