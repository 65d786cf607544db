#pragma once
// The windows are designed in fonts a Linux desktop does not have. Each is
// replaced by the installed font whose letters are closest in width, so that
// captions take the room they were designed for.

#include <QFont>
#include <QString>
#include <QStringList>

namespace FontMatch {

// The average advance of the 52 Latin letters, per pixel of font size.
double widthPerEm(const QFont& font);

// A designed font: its average letter width per em and whether it has serifs.
struct Designed {
    QString family;
    double width;
    bool serif;
};
const QList<Designed>& designedFonts();

// The candidates of the same kind (serif or not), closest in width first;
// families that are not installed are left out.
QStringList byWidth(const Designed& designed, const QStringList& sans, const QStringList& serif);

// Installs the substitutes of every designed font that is not installed
// itself. Runs once; later calls do nothing.
void installSubstitutes();

}  // namespace FontMatch
