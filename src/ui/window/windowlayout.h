#ifndef WINDOWLAYOUT_H
#define WINDOWLAYOUT_H

#include "recordcolumns.h"

#include <QString>

#include <array>

// The window's fixed layout, in twips, as one table: every control's place
// in the client area, written once and read by the window, which converts it
// to pixels at its scale, and by the program's --print-layout, which lists
// it for scripts that drive the window from outside.
namespace WindowLayout {

// The client area in twips: its width, and its height in each mode. The
// window is drawn at 15 twips a pixel, 497 pixels wide, or wider in
// proportion for a larger desktop font.
inline constexpr int clientWidth = 7455;
inline constexpr int browseClientHeight = 2955;
inline constexpr int editClientHeight = 4605;
inline constexpr int unscaledWidth = 497;
// The width of each stat's column in the roster.
inline constexpr int statColumnWidth = 800;

// The captions lbl(): one over each stat's result label, one over each
// stat's edit box, and the name's.
inline constexpr int captionCount = 2 * statCount + 1;

// The window's controls by their names in the design. An indexed control
// such as lbl(3) is its first one's enumerator plus its index: use lbl(),
// lblStat() and txtStat() below.
enum class Control : int {
    lstIdol,
    cmdAdd,
    lblName,
    lblFirst,
    cmbIndex = lblFirst + captionCount,
    lblStatFirst,
    Shape1 = lblStatFirst + statCount,
    txtName,
    txtStatFirst,
    cmbSet = txtStatFirst + statCount,
    txtIndex,
    cmdSave,
    lblHint,
};
inline constexpr int controlCount = int(Control::lblHint) + 1;

constexpr Control lbl(int i)
{
    return Control(int(Control::lblFirst) + i);
}
constexpr Control lblStat(int k)
{
    return Control(int(Control::lblStatFirst) + k);
}
constexpr Control txtStat(int k)
{
    return Control(int(Control::txtStatFirst) + k);
}

// A control's name, "lstIdol" or "lbl(3)": its object name, which a
// screen reader's tree and a script find it by.
QString controlName(Control control);

struct Placement
{
    Control control;
    int left;
    int top;
    int width;
    int height;
};

// Every control's place in the client area, but lblHint's, which comes
// into view only over hintBand below.
extern const std::array<Placement, controlCount - 1> placements;

// 0 <= control < controlCount; lblHint's is hintBand.
const Placement &placement(Control control);

// Where the refusal hint lies in edit mode: the free band below the job list
// and the result labels and above the edit panel's frame, so that it hides
// no caption, no line and no box while the user types.
inline constexpr Placement hintBand = {Control::lblHint, 120, 2775, 7215, 345};

// The layout as lines of text, one a control and then the client area in
// each mode: "NAME LEFT TOP WIDTH HEIGHT" in twips, the client's as
// "client-browse 0 0 WIDTH HEIGHT" and "client-edit 0 0 WIDTH HEIGHT".
QString listing();

} // namespace WindowLayout

#endif // WINDOWLAYOUT_H
