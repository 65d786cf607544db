#pragma once
// The Print action's part that lives in the print engine: given the filled
// face, it chooses the print mode, makes the checks of an interactive print,
// applies the CASH rule and hands the cheque to the preview, which prints at
// once for a driving window in batch or reprint mode.
//
// The cheque window's "&Print" runs changeAlign, fills a FaceSnapshot and
// calls print(). A print the user starts at the face (Origin::User) is
// interactive whatever the switches hold; the batch and reprint switches
// rule only the prints that a driving window starts (Origin::Driver).

#include <QString>

#include "print/FaceSnapshot.h"

namespace PrintHandoff {

enum class Origin { User, Driver };

// The cheque window's messages (captions of its hidden labels); an empty one
// keeps the text given here.
struct Messages {
    QString noPayee = QStringLiteral("Enter the payee's name.");                          // lbl1
    QString noAccount = QStringLiteral("Select the bank account of this cheque first.");  // lbl2
    QString ready = QStringLiteral("Put the cheque in the printer, then press Enter to print it.");  // lbl3
    // %1: the field, as tooWideField names it.
    QString tooWide = QStringLiteral(
        "The %1 does not fit its box on the cheque, even in 6 point letters. Shorten it, or widen its box in the "
        "cheque design. Nothing was printed.");  // lblTooWide
};

// A text that does not fit its box even at the smallest size stops every
// print before anything is printed or recorded.
// True when the cheque was printed: a batch or reprint print that went
// through. An interactive hand-off only opens the preview and answers false;
// so does a refusal, a failed print, and a hand-off while a print runs.
bool print(PrintEngine::FaceSnapshot face, const Messages& messages, Origin origin);

// Whether a payee text takes the crossing stamp off (any letter case, blanks
// count).
bool isCashPayee(const QString& payee);

}  // namespace PrintHandoff
