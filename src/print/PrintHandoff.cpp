/*
 * Decides how a filled face is printed. The origin and the batch and reprint switches pick the
 * mode, and each mode makes its own checks. A too-wide text stops every mode. An interactive print
 * ends at the preview, which prints later on Enter; batch and reprint prints are refilled into the
 * preview and printed at once through startPrint.
 */
#include "print/PrintHandoff.h"

#include "kit/Forms.h"
#include "data/Globals.h"
#include "print/PrintForm.h"
#include "print/frmPrevew.h"
#include "ui/Dialogs.h"

using namespace PrintEngine;

namespace PrintHandoff {

namespace {
QString orDefault(const QString& text, const QString& def) { return text.isEmpty() ? def : text; }

// True, after its message, when a printed text would leave its box.
bool refusedTooWide(const ChequeItems& preview, const Messages& messages)
{
    const QString field = tooWideField(preview);
    if (field.isEmpty())
        return false;
    // An empty message falls back to the built-in text, whose %1 takes the field's name.
    MsgBox(orDefault(messages.tooWide, Messages().tooWide).arg(field), QMessageBox::Ok, QMessageBox::Critical);
    return true;
}
}  // namespace

bool isCashPayee(const QString& payee) { return payee.toUpper() == QLatin1String("CASH"); }

bool print(FaceSnapshot face, const Messages& messages, Origin origin)
{
    // Refused before gSecCheque or anything else is touched.
    if (frmPrevew::printing())
        return false;
    const Messages defaults;
    const QString noAccount = orDefault(messages.noAccount, defaults.noAccount);
    gSecCheque = face.security;

    PrintMode mode = PrintMode::Interactive;
    if (origin == Origin::Driver) {
        if (gBatchPrint)
            mode = PrintMode::Batch;
        else if (gReprint)
            mode = PrintMode::Reprint;
    }

    switch (mode) {
    case PrintMode::Batch:
        break;
    case PrintMode::Reprint:
        // The face must match the reprinted cheque's account: by key when gReprintAccKey is set,
        // else by bank name.
        if (gReprintAccKey != 0 ? face.accountKey != gReprintAccKey : face.accountName != gReprintBank) {
            MsgBox(noAccount);
            return false;
        }
        break;
    case PrintMode::Interactive:
        // The stamp is left off this print only; the face keeps its stamp.
        if (isCashPayee(face.payee.text))
            face.stamp = FacePicture();
        // A missing account only warns; the print goes on.
        if (face.accountName.isEmpty())
            MsgBox(noAccount, QMessageBox::Ok, QMessageBox::Critical);
        if (face.payee.text.trimmed().isEmpty()) {
            MsgBox(orDefault(messages.noPayee, defaults.noPayee), QMessageBox::Ok, QMessageBox::Critical);
            return false;
        }
        // The fields are laid out once: the check and the preview share them.
        const ChequeItems items = previewItems(face);
        if (refusedTooWide(items, messages))
            return false;
        MsgBox(orDefault(messages.ready, defaults.ready), QMessageBox::Ok, QMessageBox::Information);
        // Answers false although the preview opened: nothing is printed until Enter.
        Forms::get<frmPrevew>()->fillPreview(face, items);
        return false;
    }
    const ChequeItems items = previewItems(face);
    if (refusedTooWide(items, messages))
        return false;
    frmPrevew* preview = Forms::get<frmPrevew>();
    preview->refill(face, items);
    return preview->startPrint(mode);
}

}  // namespace PrintHandoff
