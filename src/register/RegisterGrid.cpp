#include "register/RegisterGrid.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "data/Db.h"
#include "runtime/Numbers.h"

namespace Register {

using Runtime::Currency;

const int kColumnTwips[kColumns] = {1, 500, 1200, 2500, 1200, 2500, 1000, 1, 1500, 1, 1, 1500, 1500};

bool isHiddenColumn(int column) { return column == 0 || column == 7 || column == 9 || column == 10; }

int shownColumnsTwips()
{
    int sum = 0;
    for (int c = 0; c < kColumns; ++c)
        if (!isHiddenColumn(c))
            sum += kColumnTwips[c];
    return sum;
}

QColor bandColour() { return QColor(0xFF, 0xE0, 0xC0); }

int decimalsFor(const QString& vchDec) { return Runtime::amountDecimals(vchDec); }

Currency shownAmount(double value, int decimals)
{
    const qint64 unit = decimals == 3 ? 1000 : 100;
    const double x = value * double(unit);
    // Fast and exact while the scaled amount is far from a half: 15 digits
    // of a value below 1e9 units cannot carry it across one.
    if (std::isfinite(x) && std::fabs(x) < 1e9) {
        const double frac = std::fabs(x - std::trunc(x));
        if (std::fabs(frac - 0.5) > 1e-3)
            return Currency::fromRaw(qint64(std::round(x)) * (Currency::Scale / unit));
    }
    return Currency::fromText(Runtime::plainAmount(value, decimals)).value_or(Currency());
}

QString balanceText(Currency value) { return Runtime::formatNumber(value, u"#,##0.000"); }

RowMap::Kind RowMap::kind(int gridRow) const
{
    if (gridRow == 0)
        return Header;
    if (gridRow == 1)
        return BroughtForward;
    if (gridRow >= 2 && gridRow < 2 + cheques)
        return Cheque;
    if (complete && gridRow == 2 + cheques)
        return Total;
    if (complete && gridRow == 3 + cheques)
        return Empty;
    return Outside;
}

namespace {

// Julian day of a date column as either engine returns it; 0 for none.
qint32 dayOf(const QVariant& v)
{
    QDate d;
    switch (v.typeId()) {
    case QMetaType::QDate:
        d = v.toDate();
        break;
    case QMetaType::QDateTime:
        d = v.toDateTime().date();
        break;
    default: {
        // SQLite keeps ISO text: "yyyy-MM-dd" with an optional time after it.
        const QString s = v.toString();
        auto number = [&](int at, int digits) {
            int n = 0;
            for (int i = at; i < at + digits; ++i) {
                const char16_t c = s.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-')
            d = QDate(number(0, 4), number(5, 2), number(8, 2));
        break;
    }
    }
    return d.isValid() ? qint32(d.toJulianDay()) : 0;
}

QString dayText(qint32 jd)
{
    const QDate d = QDate::fromJulianDay(jd);
    QString s(10, u'-');
    auto put = [&](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            s[at + i] = QChar(u'0' + value % 10);
    };
    put(0, d.day(), 2);
    put(3, d.month(), 2);
    put(6, d.year(), 4);
    return s;
}

// A value to go on after: PostgreSQL gives timestamps as local date-times,
// which its driver would send back shifted to UTC; as plain text the column
// compares them as stored.
QVariant orderValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    return v;
}

bool fail(const Db::Stream& q, QString* error)
{
    if (error)
        *error = q.error();
    return false;
}

}  // namespace

void RegisterGrid::reset(const ListQuery& query, const QString& vchDec)
{
    clear();
    m_query = query;
    m_active = true;
    m_decimals = decimalsFor(vchDec);
}

void RegisterGrid::clear()
{
    m_query = {};
    m_active = false;
    m_complete = false;
    m_blocks.clear();
    m_count = 0;
    m_strings.clear();
    m_stringIndex.clear();
    m_lastOrder = QVariant();
    m_sumIssued = m_sumReceived = 0;
    m_bfLoaded = false;
    m_bfIssued.reset();
    m_bfReceived.reset();
}

qint32 RegisterGrid::intern(const QVariant& v)
{
    if (v.isNull())
        return -1;
    const QString s = v.toString();
    auto it = m_stringIndex.constFind(s);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const qint32 i = qint32(m_strings.size());
    m_strings << s;
    m_stringIndex.insert(s, i);
    return i;
}

void RegisterGrid::append(const Row& r)
{
    if ((size_t(m_count) >> kBlockBits) == m_blocks.size())
        m_blocks.push_back(std::make_unique<Row[]>(size_t(1) << kBlockBits));
    row(m_count++) = r;
}

const QString& RegisterGrid::str(qint32 i) const
{
    static const QString none;
    return i < 0 ? none : m_strings.at(i);
}

bool RegisterGrid::fetchPage(const QSqlDatabase& db, int limit, QString* error)
{
    if (!m_active || m_complete)
        return true;
    QString sql = selectHead() + QStringLiteral(" WHERE ") + m_query.where;
    QVariantList params = m_query.params;
    const QString& col = m_query.orderColumn;
    if (count() > 0) {
        const qint32 lastKey = row(count() - 1).key;
        if (!m_lastOrder.isNull() && m_query.orderLowParam >= 0) {
            params[m_query.orderLowParam] = m_lastOrder;
            sql += QStringLiteral(" AND (%1 > ? OR c.CAutokey > ?)").arg(col);
            params << m_lastOrder << lastKey;
        } else if (m_lastOrder.isNull()) {
            sql += QStringLiteral(" AND ((%1 IS NULL AND c.CAutokey > ?) OR %1 IS NOT NULL)").arg(col);
            params << lastKey;
        } else {
            // A row value: both engines seek the index to it.
            sql += QStringLiteral(" AND (%1, c.CAutokey) > (?, ?)").arg(col);
            params << m_lastOrder << lastKey;
        }
    }
    sql += QStringLiteral(" ORDER BY ") + col + (m_query.orderMayBeNull ? QStringLiteral(" NULLS FIRST") : QString()) +
           QStringLiteral(", c.CAutokey LIMIT ?");
    params << limit;

    // Read to its end before anything else runs on the connection; an error
    // part-way is reported, never taken for the last row.
    Db::Stream q(db, sql, params);
    if (!q.ok())
        return fail(q, error);
    const int orderPos = col == QLatin1String("c.odate") ? Col::odate : Col::cdate;
    int read = 0;
    qint64 cum = lastCum();
    QVariant lastOrder;
    while (q.next()) {
        Row r;
        r.key = q.value(Col::CAutokey).toInt();
        const QVariant od = q.value(Col::odate);
        const QVariant cd = q.value(Col::cdate);
        if (!(r.odate = dayOf(od)))
            r.nulls |= NoOdate;
        if (!(r.cdate = dayOf(cd)))
            r.nulls |= NoCdate;
        r.party = intern(q.value(Col::party));
        r.bank = intern(q.value(Col::bank));
        const QVariant cno = q.value(Col::cno);
        if (cno.isNull())
            r.nulls |= NoCno;
        else
            r.cno = cno.toInt();
        auto amount = [&](int col, NullBit bit) -> qint64 {
            const QVariant v = q.value(col);
            if (v.isNull()) {
                r.nulls |= bit;
                return 0;
            }
            return shownAmount(v.toDouble(), m_decimals).raw();
        };
        r.amt = amount(Col::amt, NoAmt);
        r.user = intern(q.value(Col::username1));
        r.ref = intern(q.value(Col::ref));
        r.amtRec = amount(Col::amtRec, NoAmtRec);
        r.status = intern(q.value(Col::Status));
        cum += r.amtRec - r.amt;
        m_sumReceived += r.amtRec;
        m_sumIssued += r.amt;
        r.cum = cum;
        lastOrder = orderPos == Col::odate ? od : cd;
        append(r);
        ++read;
    }
    if (!q.ok())
        return fail(q, error);
    if (read > 0)
        m_lastOrder = orderValue(lastOrder);
    if (read < limit)
        m_complete = true;
    return true;
}

bool RegisterGrid::fetchAll(const QSqlDatabase& db, QString* error)
{
    while (m_active && !m_complete)
        if (!fetchPage(db, 5000, error))
            return false;
    return loadBroughtForward(db, error);
}

bool RegisterGrid::loadBroughtForward(const QSqlDatabase& db, QString* error)
{
    if (!m_active || m_bfLoaded)
        return true;
    if (!m_query.broughtForward.isEmpty()) {
        Db::Stream q(db, m_query.broughtForward.sql, m_query.broughtForward.params);
        // A sum over no cheques has no value: its cell stays empty.
        if (q.next()) {
            if (!q.value(0).isNull())
                m_bfIssued = shownAmount(q.value(0).toDouble(), m_decimals).raw();
            if (!q.value(1).isNull())
                m_bfReceived = shownAmount(q.value(1).toDouble(), m_decimals).raw();
            q.close();
        }
        if (!q.ok())
            return fail(q, error);
    }
    m_bfLoaded = true;
    return true;
}

Currency RegisterGrid::bfBalance() const
{
    return Currency::fromRaw(m_bfReceived.value_or(0) - m_bfIssued.value_or(0));
}

QString RegisterGrid::chequeText(const Row& r, int index, int column) const
{
    switch (column) {
    case 0:
        return QString::number(r.key);
    case 1:
        return QString::number(index + 1);
    case 2:
        return (r.nulls & NoOdate) ? QString() : dayText(r.odate);
    case 3:
        return str(r.party);
    case 4:
        return (r.nulls & NoCdate) ? QString() : dayText(r.cdate);
    case 5:
        return str(r.bank);
    case 6:
        return (r.nulls & NoCno) ? QString() : Runtime::formatNumber(double(r.cno), u"000000");
    case 7:
        return (r.nulls & NoAmtRec) ? QString() : Runtime::plainAmount(Currency::fromRaw(r.amtRec), m_decimals);
    case 8:
        return (r.nulls & NoAmt) ? QString() : Runtime::plainAmount(Currency::fromRaw(r.amt), m_decimals);
    case 9:
        return m_bfLoaded ? balanceText(Currency::fromRaw(bfBalance().raw() + r.cum)) : QString();
    case 10:
        return str(r.ref);
    case 11:
        return str(r.user);
    case 12:
        return str(r.status);
    }
    return QString();
}

QString RegisterGrid::text(int gridRow, int column) const
{
    if (!m_active || column < 0 || column >= kColumns)
        return QString();
    const RowMap m = map();
    switch (m.kind(gridRow)) {
    case RowMap::Cheque: {
        const int i = m.chequeIndex(gridRow);
        return chequeText(row(i), i, column);
    }
    case RowMap::BroughtForward:
        if (column == 9)
            return m_bfLoaded ? balanceText(bfBalance()) : QString();
        if (m_query.broughtForward.isEmpty() || !m_bfLoaded)
            return QString();
        if (column == 3)
            return QStringLiteral("Brought Forward");
        if (column == 7 && m_bfReceived)
            return Runtime::plainAmount(Currency::fromRaw(*m_bfReceived), m_decimals);
        if (column == 8 && m_bfIssued)
            return Runtime::plainAmount(Currency::fromRaw(*m_bfIssued), m_decimals);
        return QString();
    case RowMap::Total: {
        if (column == 3)
            return QStringLiteral("Total");
        if (!m_bfLoaded)
            return QString();
        const qint64 rec = m_bfReceived.value_or(0) + m_sumReceived;
        const qint64 iss = m_bfIssued.value_or(0) + m_sumIssued;
        if (column == 7)
            return balanceText(Currency::fromRaw(rec));
        if (column == 8)
            return balanceText(Currency::fromRaw(iss));
        if (column == 9)
            return balanceText(Currency::fromRaw(rec - iss));
        return QString();
    }
    default:
        return QString();
    }
}

QColor RegisterGrid::background(int gridRow, int column) const
{
    const RowMap m = map();
    switch (m.kind(gridRow)) {
    case RowMap::BroughtForward:
    case RowMap::Total:
        return bandColour();
    case RowMap::Cheque:
        if (column == 1) {
            const Mark k = row(m.chequeIndex(gridRow)).mark;
            if (k == Mark::White)
                return QColor(Qt::white);
            if (k == Mark::Blue)
                return QColor(Qt::blue);
        }
        return QColor();
    default:
        return QColor();
    }
}

Mark RegisterGrid::mark(int gridRow) const
{
    const RowMap m = map();
    return m.kind(gridRow) == RowMap::Cheque ? row(m.chequeIndex(gridRow)).mark : Mark::None;
}

void RegisterGrid::setMark(int gridRow, Mark k)
{
    const RowMap m = map();
    if (m.kind(gridRow) == RowMap::Cheque)
        row(m.chequeIndex(gridRow)).mark = k;
}

void RegisterGrid::setAllMarks(Mark k)
{
    for (int i = 0; i < m_count; ++i)
        row(i).mark = k;
}

int RegisterGrid::key(int gridRow) const
{
    const RowMap m = map();
    return m.kind(gridRow) == RowMap::Cheque ? row(m.chequeIndex(gridRow)).key : 0;
}

}  // namespace Register
