#include "data/NumberedCheque.h"

#include "data/RegisterChanges.h"
#include "data/Schema.h"

namespace NumberedCheque {

namespace {
const QString kRegister = QStringLiteral("tblChequeDet");
// The class of the server's advisory locks that guard cheque numbers; the
// second key is the account.
constexpr int kNumberLock = 0x51434e4f;

QString sixDigits(qint64 n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }
}  // namespace

qint64 nextFree(const QSqlDatabase& db, int accKey, qint64 from, QString* error)
{
    QString why;
    // The first number after from whose successor is not in use: from
    // itself when that is free, else the end of the run of numbers in use.
    const QVariant v = Db::scalar(
        db,
        QStringLiteral("SELECT MIN(c.cno) + 1 FROM tblChequeDet c WHERE c.AccAutokey = ? AND c.cno >= ?"
                       " AND NOT EXISTS (SELECT 1 FROM tblChequeDet d"
                       " WHERE d.AccAutokey = c.AccAutokey AND d.cno = c.cno + 1)"),
        {accKey, from}, QVariant(), &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    return v.isNull() ? from + 1 : std::max<qint64>(v.toLongLong(), from + 1);
}

Result add(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, bool evenIfTaken)
{
    Result r;
    r.number = number;
    Db::Transaction tx(db);
    if (!tx.ok()) {
        r.error = tx.error();
        return r;
    }
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL &&
        !Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS integer), CAST(? AS integer))"),
                  {kNumberLock, accKey}, &r.error))
        return r;
    if (!evenIfTaken) {
        const QVariant used =
            Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE AccAutokey = ? AND cno = ?"),
                       {accKey, number}, QVariant(), &r.error);
        if (!r.error.isEmpty())
            return r;
        if (used.toLongLong() > 0) {
            r.offered = nextFree(db, accKey, number, &r.error);
            if (r.offered == 0)
                return r;
            r.outcome = Outcome::Taken;
            return r;
        }
    }
    Db::Row values;
    for (const auto& [col, val] : row)
        if (col.compare(QLatin1String("cno"), Qt::CaseInsensitive) != 0)
            values.append({col, val});
    values.append({QStringLiteral("cno"), number});
    r.key = Db::insert(db, kRegister, values, &r.error);
    if (r.key < 0 || !tx.commit(&r.error)) {
        r.key = -1;
        if (r.error.isEmpty())
            r.error = QStringLiteral("The cheque could not be stored.");
        return r;
    }
    r.outcome = Outcome::Stored;
    QDate cdate;
    for (const auto& [col, val] : row)
        if (col.compare(QLatin1String("cdate"), Qt::CaseInsensitive) == 0 && val.typeId() == QMetaType::QDate)
            cdate = val.toDate();
    RegisterChanges::written(accKey, cdate);
    return r;
}

Result record(const QSqlDatabase& db, const Db::Row& row, int accKey, qint64 number, const Ask& ask)
{
    bool evenIfTaken = false;
    for (;;) {
        Result r = add(db, row, accKey, number, evenIfTaken);
        if (r.outcome != Outcome::Taken)
            return r;
        if (ask && ask(r.number, r.offered))
            number = r.offered;
        else
            evenIfTaken = true;
    }
}

QString takenQuestion(const QString& pattern, qint64 taken, qint64 offered)
{
    return QString(pattern).replace(QLatin1String("%1"), sixDigits(taken)).replace(QLatin1String("%2"), sixDigits(offered));
}

}  // namespace NumberedCheque
