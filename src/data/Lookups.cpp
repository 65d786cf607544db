/*
 * Holds name and key lookups on Db::main(), each limited to the company in gCompKey. A name is
 * matched without regard to case, but an exact spelling sorts first. With accounts "Cash" (key 5)
 * and "CASH" (key 3), the name "Cash" yields 5, and "cash" yields 3, the lower key. Failures give
 * 0, "" or "Not Found", with the reason in error where one is taken.
 */
#include "data/Lookups.h"

#include "data/Db.h"
#include "data/Globals.h"

namespace {

// The company's account named name: an exact spelling wins over one that
// differs only by case.
const QString kAccountByName = QStringLiteral(
    " FROM tblAccount WHERE compAutokey = ? AND %1"
    " ORDER BY CASE WHEN AccBank = ? THEN 0 ELSE 1 END, AccAutokey LIMIT 1");

// Fills, in order, compAutokey = ?, the ciEquals condition and the exact-match test in ORDER BY.
// The condition text must therefore hold exactly one placeholder.
QVariantList byName(const QString& name) { return {gCompKey, name, name}; }

}  // namespace

namespace GVariables {

int getAccKey(const QString& name, QString* error)
{
    const QString sql = QStringLiteral("SELECT AccAutokey") +
                        kAccountByName.arg(Db::ciEquals(QStringLiteral("AccBank")));
    return Db::scalar(Db::main(), sql, byName(name), 0, error).toInt();
}

// A key of another company finds no row and gives "".
QString getAccBank(int key, QString* error)
{
    if (error)
        error->clear();
    return Db::scalar(Db::main(),
                      QStringLiteral("SELECT AccBank FROM tblAccount WHERE AccAutokey = ? AND compAutokey = ?"),
                      {key, gCompKey}, QString(), error)
        .toString();
}

}  // namespace GVariables

namespace MainMod {

int getLastCno(int key, QString* error) { return getLastCno(Db::main(), key, error); }

// Takes the cheque number of the newest row (highest CAutokey) of that account with amtRec = 0.
// The join to tblAccount keeps an account of another company from answering.
int getLastCno(const QSqlDatabase& db, int key, QString* error)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT c.cno FROM tblChequeDet c"
                       " JOIN tblAccount a ON a.AccAutokey = c.AccAutokey"
                       " WHERE c.AccAutokey = ? AND a.compAutokey = ? AND c.amtRec = 0"
                       " ORDER BY c.CAutokey DESC LIMIT 1"),
        {key, gCompKey});
    if (!rs.ok()) {
        if (error)
            *error = rs.error();
        return 0;
    }
    // No row and a null cno both give 0, as a failed query does, so 0 alone does not tell them
    // apart.
    if (rs.isEmpty() || rs.value(0).isNull())
        return 0;
    return rs.value(0).toInt();
}

// Of the best-named account, the settings row with the lowest BSAutokey gives the answer.
QString getBankDec(const QString& name, QString* error)
{
    if (error)
        error->clear();
    const QString sql =
        QStringLiteral("SELECT s.ar FROM tblBankSettings s JOIN tblAccount a ON s.AccAutokey = a.AccAutokey"
                       " WHERE a.compAutokey = ? AND %1 ORDER BY CASE WHEN a.AccBank = ? THEN 0 ELSE 1 END,"
                       " a.AccAutokey, s.BSAutokey LIMIT 1")
            .arg(Db::ciEquals(QStringLiteral("a.AccBank")));
    return Db::scalar(Db::main(), sql, byName(name), QString(), error).toString();
}

QString getBankName(int key)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        Db::main(), QStringLiteral("SELECT Bank FROM tblAccount WHERE AccAutokey = ? AND compAutokey = ?"),
        {key, gCompKey});
    if (!rs.ok() || rs.isEmpty())
        return QString();
    const QString bank = rs.text(0);
    // An empty Bank falls back to the key as text: key 7 gives "7". No row or a failure gives "".
    return bank.isEmpty() ? QString::number(key) : bank;
}

QString getBankAcc(const QString& name)
{
    const Db::Snapshot rs = Db::Snapshot::open(
        Db::main(),
        QStringLiteral("SELECT Bank, AccNo") + kAccountByName.arg(Db::ciEquals(QStringLiteral("AccBank"))),
        byName(name));
    // A failed query and a missing account give the same text. Otherwise Bank and AccNo join, as
    // "Main (123)".
    if (!rs.ok() || rs.isEmpty())
        return QStringLiteral("Not Found");
    return rs.text(0) + QStringLiteral(" (") + rs.text(1) + QLatin1Char(')');
}

}  // namespace MainMod
