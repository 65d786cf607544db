/*
 * Builds the question a window asks when a cheque number is taken, with texts read from the
 * "TakenNumber" language section. Every text goes through NumberedCheque::takenQuestion, so any of
 * them can name the numbers. The returned asker maps the pressed button to true for the offered
 * number, false for the taken number, and no value for recording nothing.
 */
#include "kit/TakenNumber.h"

#include "kit/LangText.h"
#include "ui/Dialogs.h"

namespace TakenNumber {

namespace {
const QString kSection = QStringLiteral("TakenNumber");

// A text of the question, "%1" the taken number and "%2" the offered one.
QString text(const char* key, const char* english, qint64 taken, qint64 offered)
{
    return NumberedCheque::takenQuestion(
        LangText::message(kSection, QLatin1String(key), QLatin1String(english)), taken, offered);
}
}  // namespace

NumberedCheque::Ask asker(QWidget* window)
{
    return [window](qint64 taken, qint64 offered) -> std::optional<bool> {
        // Button captions name the numbers as well: with 1042 taken and 1043 offered, they read
        // "Record as 1043" and "Record as 1042 too".
        const QList<MsgButton> buttons{
            {QMessageBox::Yes, text("lblAsOffered", "Record as %2", taken, offered)},
            {QMessageBox::No, text("lblAsTaken", "Record as %1 too", taken, offered)},
            {QMessageBox::Cancel, text("lblCancel", "Cancel", taken, offered)}};
        const QString question = text("lblTaken",
                                      "The cheque number %1 is already recorded for this account. "
                                      "Record this cheque as %2?",
                                      taken, offered);
        // Yes, the offered number, is the default button.
        switch (MsgBox(question, buttons, QMessageBox::Yes, QMessageBox::Question, QString(), window)) {
        case QMessageBox::Yes:
            return true;
        case QMessageBox::No:
            return false;
        // Cancel, Escape or any other result gives no value, and nothing is recorded.
        default:
            return std::nullopt;
        }
    };
}

}  // namespace TakenNumber
