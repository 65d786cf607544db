/*
 * Builds and stores the tblChequeDet row of a printed cheque. fitsRecord checks the row's texts
 * against the register's columns before printing. recordPrinted connects, builds the row with
 * printedChequeRow and adds it through NumberedCheque under the leaf's recordHold. leafNamed and
 * logUnrecorded use numberOf to name the leaf in messages and in the log.
 */
#include "print/ChequeRecord.h"

#include "data/ColumnFit.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "data/ProgramLog.h"
#include "data/unsure/UnsureTexts.h"
#include "kit/LangText.h"
#include "print/PrintForm.h"

namespace PrintEngine {

namespace {
const QString kRegister = QStringLiteral("tblChequeDet");

// The texts of the cheque's row, as the face hands them over.
Db::Row recordTexts(const FaceSnapshot& face)
{
    // fitsRecord and printedChequeRow share these four texts, so the check made before printing
    // measures what is later stored. Only the payee is trimmed.
    return {
        {QStringLiteral("party"), face.payee.text.trimmed()},
        {QStringLiteral("bank"), face.accountName},
        {QStringLiteral("ref"), face.reference.text},
        {QStringLiteral("towords"), face.words},
    };
}
}  // namespace

bool fitsRecord(const FaceSnapshot& face, QString* error)
{
    const Schema::FieldNames names(face.fieldNames);
    return Schema::fitsColumns(kRegister, recordTexts(face), error);
}

std::optional<Db::Row> printedChequeRow(const FaceSnapshot& face, QString* error)
{
    // Without an amount no row is built, and the figures text is quoted in the message.
    if (!face.amount) {
        if (error)
            *error = QStringLiteral("The amount in figures \"%1\" is not a number.").arg(face.figures.text);
        return std::nullopt;
    }
    bool cnoOk = true;
    // A blank box reads as 0 with no error. " 000123 " trims to 123, while "12a" fails toInt and
    // nothing is returned.
    const int cno = face.cno.trimmed().isEmpty() ? 0 : face.cno.trimmed().toInt(&cnoOk);
    if (!cnoOk) {
        if (error)
            *error = QStringLiteral("The cheque number \"%1\" is not a number.").arg(face.cno);
        return std::nullopt;
    }
    const QDate today = QDate::currentDate();
    // The date printed on the cheque, taken from the date itself; a cheque
    // printed without a date is stored with the day it was printed.
    QDate cdate = chequeDateText(face.chequeDate).isEmpty() ? today : face.chequeDate;
    // A security cheque always takes securityDate(), whatever date the face holds.
    if (face.security)
        cdate = securityDate();
    // odate is the day of recording and cdate the cheque's date. amtRec starts at 0.0, sec holds
    // the flag as the text "1" or "0", and the company and user keys come from the globals.
    Db::Row row{
        {QStringLiteral("AccAutokey"), face.accountKey},
        {QStringLiteral("compAutokey"), gCompKey},
        {QStringLiteral("odate"), today},
        {QStringLiteral("cdate"), cdate},
        {QStringLiteral("amt"), *face.amount},
        {QStringLiteral("amtRec"), 0.0},
        {QStringLiteral("cno"), cno},
        {QStringLiteral("userAutokey"), gUserKey},
        {QStringLiteral("status"), QStringLiteral("Printed")},
        {QStringLiteral("sec"), face.security ? QStringLiteral("1") : QStringLiteral("0")},
    };
    // The four texts follow the fixed columns.
    row.append(recordTexts(face));
    return row;
}

bool recordPrinted(FaceSnapshot& face, QString* error, NumberedCheque::Result* result)
{
    // connectDb also reopens a server connection lost since the last action.
    if (!MainMod::connectDb()) {
        // The message depends first on whether the leaf's last record is still pending, then on
        // whether the server failed. result->told is set only in the pending case.
        const MainMod::Failure why = MainMod::lastFailure();
        // While the leaf's last record may have been stored, as it said.
        const bool unsure = face.recordHold.pending();
        if (error)
            *error = unsure ? Db::withDetail(Db::unknownText(), why.reason)
                     : why.kind == MainMod::Failure::Kind::Server
                         ? Db::withDetail(Db::unreachableText(), why.reason)
                         : QStringLiteral("The database cannot be reached; the cheque was not recorded.");
        if (result)
            result->told = unsure;
        return false;
    }
    const auto row = printedChequeRow(face, error);
    if (!row)
        return false;
    // A box a failed read left holds no number of the register.
    const qint64 number = face.cnoFromFailure ? 0 : face.cno.trimmed().toLongLong();
    const Schema::FieldNames names(face.fieldNames);
    // A box left by a failed read passes 0. evenIfTaken stores the row under the printed number
    // even when another cheque of the account has it.
    const NumberedCheque::Result r = NumberedCheque::add(Db::main(), *row, face.accountKey, number,
                                                         /*evenIfTaken=*/true, &face.recordHold);
    // The result is handed back before the outcome is checked, so the caller sees it even when
    // nothing was stored.
    if (result)
        *result = r;
    if (r.outcome != NumberedCheque::Outcome::Stored) {
        // The database's own words go under the details; the message says
        // in a sentence what happened.
        if (error)
            *error = r.told || !Db::splitDetail(r.error).detail.isEmpty()
                         ? r.error
                         : Db::withDetail(LangText::message(QStringLiteral("frmPrevew"), QStringLiteral("lblRefused"),
                                                            QStringLiteral("The database did not take the record; "
                                                                           "Show Details gives its reason.")),
                                          r.error);
        return false;
    }
    return true;
}

namespace {
QString numberOf(const FaceSnapshot& face)
{
    // A number left by a failed read is never shown, and an empty one reads "(no number)".
    const QString cno = face.cnoFromFailure ? QString() : face.cno.trimmed();
    return cno.isEmpty() ? QStringLiteral("(no number)") : cno;
}
}  // namespace

QString leafNamed(const QString& pattern, const FaceSnapshot& face)
{
    // The multi-argument arg fills %1 to %3 in one pass, so a payee text that contains "%2" is not
    // substituted again.
    return pattern.arg(numberOf(face), face.payee.text.trimmed(), face.figures.text.trimmed());
}

void logUnrecorded(const FaceSnapshot& face)
{
    // For a security cheque, "(security cheque)" stands in place of the date. While the record
    // hold is pending, the entry adds the six-digit number the cut-off record would carry, so the
    // user looks for it before entering the cheque.
    ProgramLog::write(QStringLiteral("Cheque window"),
                      QStringLiteral("Printed cheque %1 of the account \"%2\" (key %3) to \"%4\" for %5, dated %6, "
                                     "was left unrecorded by the user; it is not in the register.")
                          .arg(numberOf(face), face.accountName, QString::number(face.accountKey),
                               face.payee.text.trimmed(), face.figures.text.trimmed(),
                               face.security ? QStringLiteral("(security cheque)")
                                             : face.chequeDate.toString(QStringLiteral("yyyy-MM-dd"))) +
                          // A record cut off before its answer may be stored.
                          (face.recordHold.pending()
                               ? QStringLiteral(" Its last record was cut off before the server answered and may be "
                                                "in the register as cheque %1: look for it before entering it.")
                                     .arg(NumberedCheque::sixDigits(
                                         NumberedCheque::numberOfRecord(face.recordHold.record())))
                               : QString()));
}

}  // namespace PrintEngine
