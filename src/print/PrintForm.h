#pragma once
// The two copies of the cheque that printing makes: the preview's fields,
// filled from the face (frmMain.fillPreview), and the print form's fields,
// filled from the preview (fillPrintForm). Each keeps its own design sizes
// where the copy does not carry one.

#include <optional>

#include "print/ChequeDrawing.h"
#include "print/FaceSnapshot.h"

namespace PrintEngine {

// A line's box cut short a little before a caption that stands on it, so
// the two never run together; the line as it is otherwise.
QRect clearOfCaption(const QRect& line, const QRect& caption);

// The preview's fields: Label1, label8, label9, Label12, label10, Label17,
// the grey captions Label2 to Label5, txtPay2, Image1 and Logo.
ChequeItems previewItems(const FaceSnapshot& face);

// The date as the cheque shows it: "" for a security cheque (2000-01-01) or
// no date, else the date in the cheque date format gChqDateFmt.
QString chequeDateText(const QDate& date);

// The print form's fields, in the order the renderers walk them (what is
// drawn later covers what was drawn before). The reference is printed only
// when Settings\Ref reads as 1. Nothing, with the reason, when that setting
// is not a number.
std::optional<ChequeItems> printFormItems(const ChequeItems& preview, QString* error);

// The name of the first printed text that does not fit its box even at the
// smallest size ("payee", "amount in words", ...); "" when every one fits.
QString tooWideField(const FaceSnapshot& face);
// The same for the preview's fields of a face (previewItems).
QString tooWideField(const ChequeItems& preview);

}  // namespace PrintEngine
