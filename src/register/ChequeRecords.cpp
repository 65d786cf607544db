#include "register/ChequeRecords.h"

#include <QDateTime>

#include "data/Db.h"
#include "data/RegisterChanges.h"

namespace Register {

namespace {

const QString kTable = QStringLiteral("tblChequeDet");

QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

std::optional<int> optInt(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); }
std::optional<double> optDouble(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Whether the company owns the row: Written when it does.
WriteResult owned(const QSqlDatabase& db, int company, int key, QString* error)
{
    QString e;
    const QVariant found = Db::scalar(
        db, QStringLiteral("SELECT CAutokey FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"), {key, company},
        QVariant(), &e);
    if (!e.isEmpty()) {
        setError(error, e);
        return WriteResult::Failed;
    }
    return found.isNull() ? WriteResult::NotFound : WriteResult::Written;
}

// Rewrites the company's row with values in one transaction.
WriteResult rewrite(const QSqlDatabase& db, int company, int key, const Db::Row& values, QString* error)
{
    Db::Transaction t(db);
    if (!t.ok()) {
        setError(error, t.error());
        return WriteResult::Failed;
    }
    const WriteResult r = owned(db, company, key, error);
    if (r != WriteResult::Written)
        return r;
    if (!Db::update(db, kTable, key, values, error) || !t.commit(error))
        return WriteResult::Failed;
    return WriteResult::Written;
}

Db::Row common(const ChequeEntry& e)
{
    return {{QStringLiteral("AccAutokey"), e.accKey},
            {QStringLiteral("party"), e.party},
            {QStringLiteral("cdate"), e.cdate},
            {QStringLiteral("bank"), e.bank},
            {QStringLiteral("ref"), e.ref},
            {QStringLiteral("cno"), e.cno},
            {QStringLiteral("status"), e.status}};
}

QString secText(const ChequeEntry& e) { return e.security ? QStringLiteral("1") : QStringLiteral("0"); }

// A row added for the entry: told to what keeps sums of the register.
int added(int key, const ChequeEntry& e)
{
    if (key > 0)
        RegisterChanges::written(e.accKey, e.cdate);
    return key;
}

// A row rewritten or deleted: its former account and date are not known here.
WriteResult changed(WriteResult r)
{
    if (r == WriteResult::Written)
        RegisterChanges::written(0);
    return r;
}

}  // namespace

std::optional<StoredCheque> loadCheque(const QSqlDatabase& db, int company, int key, QString* error)
{
    setError(error, QString());
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT CAutokey, AccAutokey, party, cdate, amt, bank, ref, cno, amtRec, status, sec"
                       " FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
        {key, company});
    if (!rs.ok()) {
        setError(error, rs.error());
        return std::nullopt;
    }
    if (rs.isEmpty())
        return std::nullopt;
    StoredCheque c;
    c.key = rs.at(0, 0).toInt();
    c.accKey = rs.at(0, 1).toInt();
    c.party = rs.at(0, 2).toString();
    c.cdate = dateOf(rs.at(0, 3));
    c.amt = optDouble(rs.at(0, 4));
    c.bank = rs.at(0, 5).toString();
    c.ref = rs.at(0, 6).toString();
    c.cno = optInt(rs.at(0, 7));
    c.amtRec = optDouble(rs.at(0, 8));
    c.status = rs.at(0, 9).toString();
    c.sec = rs.at(0, 10).toString();
    return c;
}

std::optional<int> duplicateIssued(const QSqlDatabase& db, int company, int accKey, int cno, QString* error)
{
    QString e;
    const QVariant v = Db::scalar(db,
                                  QStringLiteral("SELECT AccAutokey FROM tblChequeDet WHERE compAutokey = ?"
                                                 " AND AccAutokey = ? AND cno = ? AND amtRec = 0"
                                                 " ORDER BY CAutokey LIMIT 1"),
                                  {company, accKey, cno}, QVariant(), &e);
    setError(error, e);
    if (!e.isEmpty() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

int addIssued(const QSqlDatabase& db, const Writer& w, const ChequeEntry& e, const QDate& today, QString* error)
{
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("compAutokey"), w.company},
                   {QStringLiteral("odate"), today},
                   {QStringLiteral("amt"), e.amount},
                   {QStringLiteral("amtRec"), 0.0},
                   {QStringLiteral("userAutokey"), w.user},
                   {QStringLiteral("sec"), secText(e)}};
    return added(Db::insert(db, kTable, row, error), e);
}

WriteResult updateIssued(const QSqlDatabase& db, const Writer& w, int key, const ChequeEntry& e, QString* error)
{
    if (!w.admin)
        return WriteResult::Refused;
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("amt"), e.amount}, {QStringLiteral("sec"), secText(e)}};
    return changed(rewrite(db, w.company, key, row, error));
}

int addReceived(const QSqlDatabase& db, const Writer& w, const ChequeEntry& e, const QDate& today, QString* error)
{
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("compAutokey"), w.company},
                   {QStringLiteral("odate"), today},
                   {QStringLiteral("amt"), 0.0},
                   {QStringLiteral("amtRec"), e.amount},
                   {QStringLiteral("userAutokey"), w.user}};
    return added(Db::insert(db, kTable, row, error), e);
}

WriteResult updateReceived(const QSqlDatabase& db, const Writer& w, int key, const ChequeEntry& e,
                           const QDate& today, QString* error)
{
    if (!w.admin)
        return WriteResult::Refused;
    Db::Row row = common(e);
    row << Db::Row{{QStringLiteral("odate"), today}, {QStringLiteral("amt"), 0.0}, {QStringLiteral("amtRec"), e.amount}};
    return changed(rewrite(db, w.company, key, row, error));
}

WriteResult deleteCheque(const QSqlDatabase& db, const Writer& w, int key, QString* error)
{
    if (!w.admin)
        return WriteResult::Refused;
    Db::Transaction t(db);
    if (!t.ok()) {
        setError(error, t.error());
        return WriteResult::Failed;
    }
    const WriteResult r = owned(db, w.company, key, error);
    if (r != WriteResult::Written)
        return r;
    if (!Db::exec(db, QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
                  {key, w.company}, error) ||
        !t.commit(error))
        return WriteResult::Failed;
    return changed(WriteResult::Written);
}

std::optional<Runtime::Currency> issuedAmount(const QSqlDatabase& db, int company, int key, QString* error)
{
    setError(error, QString());
    const Db::Snapshot rs = Db::Snapshot::open(
        db, QStringLiteral("SELECT amt FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"), {key, company});
    if (!rs.ok()) {
        setError(error, rs.error());
        return std::nullopt;
    }
    if (rs.isEmpty())
        return std::nullopt;
    const QVariant v = rs.at(0, 0);
    if (v.isNull())
        return Runtime::Currency();
    // SQLite keeps a text that is not a number as text, even in a REAL column.
    if (v.typeId() == QMetaType::Double)
        return Runtime::Currency::fromDouble(v.toDouble());
    return Runtime::Currency::fromText(v.toString());
}

WriteResult setPrinted(const QSqlDatabase& db, int company, int key, QString* error)
{
    return rewrite(db, company, key, {{QStringLiteral("status"), QStringLiteral("Printed")}}, error);
}

}  // namespace Register
