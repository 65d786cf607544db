#include "upgrade/UpgradeCopy.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <QHash>
#include <QSet>

#include "masters/DesignLimits.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/RegisterChanges.h"
#include "data/Globals.h"
#include "data/unsure/WriteKey.h"
#include "data/unsure/Written.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"

namespace UpgradeCopy {

namespace {

const QString kDet = QStringLiteral("det");
const QString kDetails = QStringLiteral("details");
const QString kSettings = QStringLiteral("Settings");
const QString kCompany = QStringLiteral("company");

bool isText(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}

bool isDateValue(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate;
}

std::optional<double> numberOf(const QVariant& v)
{
    if (v.isNull() || isDateValue(v))
        return std::nullopt;
    if (isText(v))
        return Runtime::toNumber(v.toString());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QDateTime> dateTimeOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().isValid() ? std::optional<QDateTime>(v.toDate().startOfDay()) : std::nullopt;
    if (!isText(v))
        return std::nullopt;
    const QString s = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(s, Qt::ISODate);
    if (d.isValid())
        return d;
    const QDate day = Runtime::toDate(s);
    return day.isValid() ? std::optional<QDateTime>(day.startOfDay()) : std::nullopt;
}

QString textOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

const Schema::Column& column(const QString& table, const QString& name)
{
    for (const auto& c : Schema::findTable(table)->columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    Q_UNREACHABLE();
}

// Adds the value under its column when the column takes it.
void put(Db::Row* row, const Schema::Column& c, const QVariant& v)
{
    if (auto value = toColumn(v, c))
        row->append({c.name, *value});
}

GridLine gridLine(const QVariantList& row, int n, const int pos[8])
{
    // pos: key, party, odate, cdate, bank, cno, amt, ref
    GridLine g;
    g.row = row;
    const QVariant key = row.value(pos[0]);
    g.cells << (key.isNull() ? QString() : textOf(key)) << QString::number(n) << row.value(pos[1]).toString()
            << dateCell(row.value(pos[2])) << dateCell(row.value(pos[3])) << row.value(pos[4]).toString()
            << numberCell(row.value(pos[5])) << amountCell(row.value(pos[6])) << row.value(pos[7]).toString();
    return g;
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

std::optional<QVariant> toColumn(const QVariant& value, const Schema::Column& c)
{
    if (value.isNull())
        return std::nullopt;
    switch (c.type) {
    case Schema::Type::Key:
    case Schema::Type::Text:
    case Schema::Type::LongText: {
        // An empty text is stored as one, never as NULL.
        const QString s = value.toString().isNull() ? QStringLiteral("") : textOf(value);
        if ((c.length > 0 && Schema::textLength(s) > c.length) || s.contains(QChar(0)))
            return std::nullopt;
        return QVariant(s);
    }
    case Schema::Type::Counter:
    case Schema::Type::Int32:
    case Schema::Type::Int16: {
        const auto d = numberOf(value);
        if (!d)
            return std::nullopt;
        const double r = Runtime::roundHalfAway(*d, 0);
        const double lim = c.type == Schema::Type::Int16 ? 32767.0 : 2147483647.0;
        if (r > lim || r < -lim - 1)
            return std::nullopt;
        return QVariant(int(r));
    }
    case Schema::Type::Double:
    case Schema::Type::Number:
    case Schema::Type::Single: {
        const auto d = numberOf(value);
        if (!d || (c.type == Schema::Type::Single && std::fabs(*d) > FLT_MAX))
            return std::nullopt;
        return QVariant(*d);
    }
    case Schema::Type::Date: {
        const auto d = dateTimeOf(value);
        return d ? std::optional<QVariant>(QVariant(d->date())) : std::nullopt;
    }
    case Schema::Type::DateTime: {
        const auto d = dateTimeOf(value);
        return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
    }
    case Schema::Type::Bytes:
        return std::nullopt;
    }
    return std::nullopt;
}

QString dateCell(const QVariant& v)
{
    const auto d = dateTimeOf(v);
    if (!d)
        return isDateValue(v) || v.isNull() ? QString() : v.toString();
    QString s = Runtime::formatDate(d->date(), gDateFmt);
    if (d->time() != QTime(0, 0))
        s += d->time().toString(QStringLiteral(" HH:mm:ss"));
    return s;
}

QString numberCell(const QVariant& v)
{
    const auto d = numberOf(v);
    return d ? Runtime::formatNumber(*d, u"000000") : QString();
}

QString amountCell(const QVariant& v)
{
    const auto d = numberOf(v);
    return d ? Runtime::formatNumber(*d, u"0.00") : QString();
}

bool oldCheques(const OldDatabase& db, const QString& name, QList<GridLine>* lines, QString* error)
{
    lines->clear();
    OldDatabase::Table t;
    if (!db.read(kDet, &t, error))
        return false;
    static const int pos[8] = {0, 1, 2, 3, 5, 8, 4, 6};
    for (const QVariantList& r : t.rows)
        if (r.value(5).toString().compare(name, Qt::CaseInsensitive) == 0)
            lines->append(gridLine(r, int(lines->size()) + 1, pos));
    return true;
}

bool registerCheques(const QSqlDatabase& db, int compKey, int accKey, QList<GridLine>* lines, QString* error)
{
    lines->clear();
    // Streamed: an account may hold many cheques, and only their lines are kept.
    Db::Stream s(db,
                 QStringLiteral("SELECT * FROM tblChequeDet WHERE compAutokey = ? AND AccAutokey = ? ORDER BY CAutokey"),
                 {compKey, accKey});
    static const int pos[8] = {0, 3, 4, 5, 7, 10, 6, 8};
    while (s.next()) {
        QVariantList row;
        for (int c = 0; c < s.columnCount(); ++c)
            row << s.value(c);
        lines->append(gridLine(row, int(lines->size()) + 1, pos));
    }
    if (!s.ok()) {
        lines->clear();
        return fail(error, s.error());
    }
    return true;
}

bool oldBankNames(const OldDatabase& db, QStringList* names, QString* error)
{
    names->clear();
    OldDatabase::Table t;
    if (!db.read(kDetails, &t, error))
        return false;
    const int col = t.columnIndex(QStringLiteral("name"));
    if (col < 0)
        return fail(error, QStringLiteral("the table details has no column name"));
    for (const QVariantList& r : t.rows)
        names->append(r.value(col).toString());
    return true;
}

namespace {

const QString kNull = QStringLiteral("\x01");

// Values as a copy's keys and comparisons name them: a null told apart from
// any text.
QString valuesText(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << (v.isNull() ? kNull : textOf(v));
    return out.join(QLatin1Char('\t'));
}

// A value as the register holds it in column c, as compared; a value the
// column would not take stays unwritten, so it compares as a null.
QString heldText(const QVariant& v, const Schema::Column& c)
{
    const auto value = toColumn(v, c);
    return value ? textOf(*value) : kNull;
}

// An older row as a copy names it: its key, named by what the row is (its
// table and values) and the company it goes to, and the value the register
// compares.
struct OldRow {
    QString key;
    QString value;
};

// How many rows of the register hold each value wanted, read before the
// copy writes: in the copy's target (elsewhere false), or in the rest of the
// company (true: a cheque's other accounts; nothing for a payee, whose
// target is the company).
using HeldRead =
    std::function<bool(const QSet<QString>& wanted, bool elsewhere, QHash<QString, int>* held, QString* why)>;

bool countHeld(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
               const std::function<QString(const Db::Stream&)>& valueOf, const QSet<QString>& wanted,
               QHash<QString, int>* held, QString* why)
{
    Db::Stream s(db, sql, params);
    while (s.next()) {
        const QString v = valueOf(s);
        if (wanted.contains(v))
            ++(*held)[v];
    }
    return s.ok() || fail(why, s.error());
}

// Runs a copy through the door as the work named by kind and target: each
// older row (named by rows, copied by insert) is copied unless the register
// holds its value already: in the target, or, for a row whose key shows it
// was copied into the company before, anywhere in the company. A key counts
// only while the register holds its row: a row deleted since is copied
// again. A value counts: as many rows alike as the register holds are
// there; the others are copied. So rows a copy left without keys of their
// own (an earlier version's, keys gone after their days) are not copied
// again, and rows alike in the older table are each copied once.
CopyResult copyOnce(const QSqlDatabase& db, const QString& kind, const QString& target, const QString& described,
                    const QList<OldRow>& rows, const HeldRead& heldRead,
                    const std::function<bool(int row, QString*)>& insert, Copied* copied, QString* error,
                    Db::UnsureWrite* hold)
{
    Db::UnsureWrite own;
    Db::UnsureWrite& write = hold ? *hold : own;
    QStringList keys;
    QSet<QString> wanted;
    for (const OldRow& row : rows) {
        keys << row.key;
        wanted.insert(row.value);
    }
    // The record names the whole work (what is copied to where); its value,
    // the rows it copies.
    const Db::Written what{QStringLiteral("upgrade %1 %2").arg(kind, target), {Db::namedWriteKey(keys)}, described};
    const auto run = [&](Db::Written&, QString* why) {
        QHash<QString, int> held;
        if (!heldRead(wanted, false, &held, why))
            return false;
        Copied c;
        QSet<QString> seen;
        QList<int> keyed, unkeyed;
        for (int i = 0; i < rows.size(); ++i) {
            // The same row twice in the older table is one row.
            if (seen.contains(keys.at(i)))
                continue;
            seen.insert(keys.at(i));
            bool refused = false;
            if (Db::storeWriteKey(db, keys.at(i), &refused, why)) {
                unkeyed << i;
                continue;
            }
            if (!refused)
                return false;
            keyed << i;
        }
        // A row alike in the register is the one copied under the key; none
        // in the target, it is looked for in the rest of the company.
        QList<int> gone;
        QSet<QString> lookedFor;
        for (int i : std::as_const(keyed)) {
            int& alike = held[rows.at(i).value];
            if (alike > 0) {
                --alike;
                ++c.before;
            } else {
                gone << i;
                lookedFor.insert(rows.at(i).value);
            }
        }
        QHash<QString, int> elsewhere;
        if (!lookedFor.isEmpty() && !heldRead(lookedFor, true, &elsewhere, why))
            return false;
        const auto copy = [&](int i, QHash<QString, int>& alikeIn) {
            int& alike = alikeIn[rows.at(i).value];
            if (alike > 0) {
                --alike;
                ++c.before;
                return true;
            }
            if (!insert(i, why))
                return false;
            ++c.added;
            return true;
        };
        // Deleted from the register since its copy: copied again.
        for (int i : std::as_const(gone))
            if (!copy(i, elsewhere))
                return false;
        for (int i : std::as_const(unkeyed))
            if (!copy(i, held))
                return false;
        write.stored = QVariantMap{{QStringLiteral("added"), c.added}, {QStringLiteral("before"), c.before}};
        return true;
    };
    QString why;
    Db::Repeated r = Db::repeatWrite(db, write, what, run, &why);
    // An earlier press of this work was stored, with these rows or others:
    // each row's key and the register's values keep it from being copied
    // twice, so the copy runs again as new work and copies what is new.
    if (r == Db::Repeated::Differs || r == Db::Repeated::Refused) {
        write.release();
        why.clear();
        r = Db::repeatWrite(db, write, what, run, &why);
    }
    if (error)
        *error = why;
    switch (r) {
    case Db::Repeated::Stored:
    case Db::Repeated::Same:
        if (copied) {
            const QVariantMap counts = write.stored.toMap();
            *copied = Copied{counts.value(QStringLiteral("added")).toInt(),
                             counts.value(QStringLiteral("before")).toInt()};
        }
        return CopyResult::Copied;
    case Db::Repeated::Failed:
    case Db::Repeated::Stopped:
        return write.spoke() ? CopyResult::Told : CopyResult::Failed;
    default:
        return CopyResult::Told;
    }
}

// The key of an older row copied into the company.
QString rowKey(const QString& table, const QString& row, int compKey)
{
    return Db::namedWriteKey({QStringLiteral("upgrade row"), table, row, QString::number(compKey)});
}

// The number an older cheque is stored under: an empty one is 0.
QVariant chequeNumber(const QVariantList& old)
{
    const QVariant cno = old.value(8);
    return cno.isNull() || (isText(cno) && cno.toString().trimmed().isEmpty()) ? QVariant(0) : cno;
}

}  // namespace

CopyResult copyCheques(const QSqlDatabase& db, const QList<GridLine>& lines, const Target& to, Copied* copied,
                       QString* error, Db::UnsureWrite* hold)
{
    const QString table = QStringLiteral("tblChequeDet");
    auto col = [&](const char* name) -> const Schema::Column& { return column(table, QString::fromLatin1(name)); };
    // A cheque as the register compares it within the account: its number,
    // date, amount and payee.
    const auto valueOf = [&](const QVariant& cno, const QVariant& cdate, const QVariant& amt, const QVariant& party) {
        const auto name = toColumn(party, col("party"));
        return QStringList{heldText(cno, col("cno")), heldText(cdate, col("cdate")), heldText(amt, col("amt")),
                           name ? Db::writtenName(textOf(*name)) : kNull}
            .join(QLatin1Char('\t'));
    };
    QList<OldRow> rows;
    QHash<QString, int> alike;
    for (const GridLine& line : lines) {
        const QVariantList& old = line.row;
        // Rows the same in every value (a table without keys) are as many
        // cheques: the second is named as such.
        QString named = valuesText(old);
        if (const int n = ++alike[named]; n > 1)
            named += QStringLiteral("\t#%1").arg(n);
        rows << OldRow{rowKey(kDet, named, to.compKey), valueOf(chequeNumber(old), old.value(3), old.value(4), old.value(1))};
    }
    const HeldRead heldRead = [&](const QSet<QString>& wanted, bool elsewhere, QHash<QString, int>* held,
                                  QString* why) {
        return countHeld(
            db,
            QStringLiteral("SELECT cno, cdate, amt, party FROM tblChequeDet WHERE compAutokey = ? AND AccAutokey ") +
                (elsewhere ? QStringLiteral("<> ?") : QStringLiteral("= ?")),
            {to.compKey, to.accKey},
            [&](const Db::Stream& s) { return valueOf(s.value(0), s.value(1), s.value(2), s.value(3)); }, wanted, held,
            why);
    };
    const auto insert = [&](int i, QString* why) {
        const QVariantList& old = lines.at(i).row;
        Db::Row row{{QStringLiteral("AccAutokey"), to.accKey}, {QStringLiteral("compAutokey"), to.compKey}};
        put(&row, col("party"), old.value(1));
        put(&row, col("odate"), old.value(2));
        put(&row, col("cdate"), old.value(3));
        put(&row, col("amt"), old.value(4));
        row.append({QStringLiteral("bank"), to.accName});
        put(&row, col("ref"), old.value(6));
        put(&row, col("cno"), chequeNumber(old));
        row.append({QStringLiteral("userAutokey"), to.userKey});
        row.append({QStringLiteral("amtRec"), 0.0});
        return Db::insert(db, table, row, why) >= 0;
    };
    Copied done;
    const CopyResult r = copyOnce(db, QStringLiteral("cheques"), QStringLiteral("%1 %2").arg(to.compKey).arg(to.accKey),
                                  QStringLiteral("The copy of %1 older cheques into %2").arg(lines.size()).arg(to.accName),
                                  rows, heldRead, insert, &done, error, hold);
    if (copied)
        *copied = done;
    if (r == CopyResult::Copied && done.added > 0)
        RegisterChanges::written(to.accKey);
    return r;
}

CopyResult copyPayees(const QSqlDatabase& db, const OldDatabase& old, int compKey, Copied* copied, QString* error,
                      Db::UnsureWrite* hold)
{
    OldDatabase::Table t;
    if (!old.read(kCompany, &t, error))
        return CopyResult::NoTable;
    const Schema::Column& nameCol = column(QStringLiteral("tblPartyName"), QStringLiteral("partyname"));
    // Payee names are kept trimmed, as every window stores them.
    const auto nameOf = [](const QVariant& name) {
        return name.typeId() == QMetaType::QString ? QVariant(name.toString().trimmed()) : name;
    };
    // A name as the register compares names; a payee list holds it once.
    const auto valueOf = [&](const QVariant& name) {
        const auto stored = toColumn(nameOf(name), nameCol);
        return stored ? Db::writtenName(textOf(*stored)) : kNull;
    };
    QList<OldRow> rows;
    for (const QVariantList& r : std::as_const(t.rows)) {
        const QString value = valueOf(r.value(0));
        rows << OldRow{rowKey(kCompany, value, compKey), value};
    }
    const HeldRead heldRead = [&](const QSet<QString>& wanted, bool elsewhere, QHash<QString, int>* held,
                                  QString* why) {
        if (elsewhere)
            return true;
        return countHeld(
            db, QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ?"), {compKey},
            [&](const Db::Stream& s) { return valueOf(s.value(0)); }, wanted, held, why);
    };
    const auto insert = [&](int i, QString* why) {
        Db::Row row{{QStringLiteral("compAutokey"), compKey}};
        put(&row, nameCol, nameOf(t.rows.at(i).value(0)));
        row.append({QStringLiteral("active"), QStringLiteral("1")});
        return Db::insert(db, QStringLiteral("tblPartyName"), row, why) >= 0;
    };
    return copyOnce(db, QStringLiteral("payees"), QString::number(compKey),
                    QStringLiteral("The copy of %1 older payee names").arg(t.rows.size()), rows, heldRead, insert,
                    copied, error, hold);
}

QMap<int, QVariant> mapOldRow(Layout layout, const QVariantList* oldRow, int columnCount, int offset,
                              const QString& bankName)
{
    // The older layouts: positions 1..full are read from a newer table,
    // 1..shortLast from an older one, which gets fixed values after that.
    const bool design = layout == Layout::Design;
    const int threshold = design ? 40 : 12;
    const int full = design ? 40 : 11;
    const int shortLast = design ? 35 : 6;
    const bool newer = columnCount >= threshold;
    QMap<int, QVariant> out;
    const int last = newer ? full : shortLast;
    if (oldRow)
        for (int k = 1; k <= last && k < oldRow->size() && k < columnCount; ++k)
            out.insert(k + offset, oldRow->at(k));
    if (!newer) {
        const QVariantList fixed = design ? QVariantList{200, 200, 200, 200, bankName}
                                          : QVariantList{QStringLiteral("None"), QStringLiteral("Left"),
                                                         QStringLiteral("E"), QStringLiteral(""),
                                                         QStringLiteral("")};
        for (int i = 0; i < fixed.size(); ++i)
            out.insert(shortLast + 1 + i + offset, fixed.at(i));
    }
    return out;
}

QString outOfLimits(const QString& table, const QMap<int, QVariant>& values)
{
    const auto& cols = Schema::findTable(table)->columns;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() < 0 || it.key() >= int(cols.size()))
            continue;
        const Schema::Column& c = cols.at(it.key());
        // A value its column cannot take stays unwritten; one it can take
        // must fit the face.
        const auto value = toColumn(it.value(), c);
        if (value && !DesignLimits::fits(*value, c))
            return c.name + QLatin1Char(' ') + textOf(*value);
    }
    return QString();
}

const QVariantList* findByName(const OldDatabase::Table& t, const QString& nameColumn, const QString& name)
{
    const int col = t.columnIndex(nameColumn);
    if (col < 0)
        return nullptr;
    for (const QVariantList& r : t.rows)
        if (r.value(col).toString().compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

namespace {

// Writes the mapped positions of table into the account's row: an update
// of the row with key when there is one, else a new row for the account.
bool storeRow(const QSqlDatabase& db, const QString& table, const QVariant& key, int accKey,
              const QMap<int, QVariant>& values, QString* error)
{
    const auto& cols = Schema::findTable(table)->columns;
    Db::Row row;
    if (key.isNull())
        row.append({QStringLiteral("AccAutokey"), accKey});
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() >= 2 && it.key() < int(cols.size()))
            put(&row, cols.at(it.key()), it.value());
    if (!key.isNull())
        return row.isEmpty() || Db::update(db, table, key, row, error);
    return Db::insert(db, table, row, error) >= 0;
}

}  // namespace

DesignResult copyDesign(const QSqlDatabase& db, const OldDatabase* old, const QString& oldName, int accKey,
                        const QString& accName, QString* error)
{
    if (!old)
        return DesignResult::NoOldDesign;
    OldDatabase::Table details;
    if (!old->read(kDetails, &details, error))
        return DesignResult::NoOldDesign;
    const QVariantList* design = findByName(details, QStringLiteral("name"), oldName);
    if (!design)
        return DesignResult::NoOldDesign;
    OldDatabase::Table settings;
    const QVariantList* setRow = nullptr;
    if (old->read(kSettings, &settings))
        setRow = findByName(settings, QStringLiteral("settings"), oldName);

    const QMap<int, QVariant> designValues =
        mapOldRow(Layout::Design, design, details.columnCount(), 1, accName);
    const QMap<int, QVariant> settingValues =
        mapOldRow(Layout::Settings, setRow, settings.columnCount(), 1);
    if (const QString bad = outOfLimits(QStringLiteral("tblBankDetails"), designValues); !bad.isEmpty()) {
        if (error)
            *error = bad;
        return DesignResult::OutOfLimits;
    }

    const auto keyOf = [&](const QString& sql) {
        return Db::scalar(db, sql, {accKey});
    };
    const QVariant designKey =
        keyOf(QStringLiteral("SELECT bdautokey FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey"));
    const QVariant settingsKey =
        keyOf(QStringLiteral("SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey"));
    Db::Transaction tx(db);
    if (!storeRow(db, QStringLiteral("tblBankDetails"), designKey, accKey, designValues, error) ||
        !storeRow(db, QStringLiteral("tblBankSettings"), settingsKey, accKey, settingValues, error) ||
        !tx.commit(error))
        return DesignResult::Failed;
    return designKey.isNull() ? DesignResult::Added : DesignResult::Updated;
}

}  // namespace UpgradeCopy
