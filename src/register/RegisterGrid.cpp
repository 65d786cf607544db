/*
 * Supplies the register grid's content without a widget. Cheque rows are read in fixed-size blocks
 * through keyset, from-the-end or OFFSET statements built on the list's query, and at most
 * kMaxBlocks blocks are kept, dropping the least recently used. Each block's running balance comes
 * from a neighbouring block or from the exact sums, and rows and sums are then turned into cell
 * texts. reset() starts a list, fetchPage() walks forward until the count is known, and
 * loadBroughtForward() or setSums() supplies the sums and count, after which row() reads any block
 * on demand. A detached() copy can read blocks on another connection and hand them back through
 * adopt().
 */
#include "register/RegisterGrid.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "data/Db.h"
#include "data/SchemaCatalogue.h"
#include "runtime/Numbers.h"

namespace Register {

using Runtime::Currency;

const int kColumnTwips[kColumns] = {1, 500, 1200, 2500, 1200, 2500, 1000, 1, 1500, 1, 1, 1500, 1500};

bool isHiddenColumn(int column) { return column == 0 || column == 7 || column == 9 || column == 10; }

// With the widths above this adds the nine shown columns:
// 500+1200+2500+1200+2500+1000+1500+1500+1500 = 13400.
int shownColumnsTwips()
{
    int sum = 0;
    for (int c = 0; c < kColumns; ++c)
        if (!isHiddenColumn(c))
            sum += kColumnTwips[c];
    return sum;
}

QColor bandColour() { return QColor(0xFF, 0xE0, 0xC0); }

// When roundedAmount gives no value, a default-constructed Currency is used instead.
Currency shownAmount(double value, int decimals)
{
    return Runtime::roundedAmount(value, decimals).value_or(Currency());
}

// Always three decimals, whatever the accounts' own decimals; balance() picks another form for
// Form::Accounts.
QString balanceText(Currency value) { return Runtime::formatNumber(value, u"#,##0.000"); }

// With cheques = 3 and complete set, rows 0 and 1 are the header and brought forward, rows 2 to 4
// are cheques, row 5 is Total, row 6 is Empty and anything else is Outside. Before the count is
// known, no Total or Empty row exists, and negative rows fall through to Outside.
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
        // Reads a fixed number of digit characters; any non-digit gives -1, which makes the QDate
        // below invalid and the result 0.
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
        // The length and the two dashes are checked before any digit is read, so at() stays inside
        // the string; shorter or other text leaves d invalid.
        if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-')
            d = QDate(number(0, 4), number(5, 2), number(8, 2));
        break;
    }
    }
    return d.isValid() ? qint32(d.toJulianDay()) : 0;
}

// Writes day-month-year as "dd-MM-yyyy". The string starts as ten dashes, so positions 2 and 5
// keep theirs. put() writes digits from the right and pads with zeros, so day 5 becomes "05".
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

// The order column as a page goes on from it: exactly as stored. The
// server's driver gives timestamps to the millisecond only (and would send a
// date-time back shifted to UTC), so there the column is read as its own
// text, which the statement takes back as the column's type at full
// precision; SQLite keeps the text itself.
QString orderText(const QSqlDatabase& db, const QString& column)
{
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL)
        return QStringLiteral("CAST(%1 AS text)").arg(column);
    return column;
}

// A thousandths total of the sums statements as currency raw.
qint64 rawOf(const QVariant& thousandths) { return thousandths.toLongLong() * (Currency::Scale / 1000); }

}  // namespace


// The connection is captured by value, and only the first result row's columns are copied into
// row.
SumsReader snapshotReader(const QSqlDatabase& db)
{
    return [db](const Statement& s, QVariantList* row, QString* error) {
        const Db::Snapshot rs = Db::Snapshot::open(db, s.sql, s.params);
        if (!rs.ok()) {
            *error = rs.error();
            return false;
        }
        row->clear();
        for (int c = 0; c < rs.columnCount(); ++c)
            *row << rs.at(0, c);
        return true;
    };
}

// Result columns are read as 0 issued, 1 received, 2 count and 3 the most decimals. The
// brought-forward statement runs first, and only when the query has one. stop() is asked only
// between the two statements. out is written only when both succeed.
bool computeSums(const QSqlDatabase& db, const ListQuery& q, const Decimals& decimals, const SumsReader& read,
                 Sums* out, QString* error, const std::function<bool()>& stop)
{
    Sums s;
    QVariantList row;
    if (!q.broughtForward.isEmpty()) {
        if (!read(exactSums(db, q.broughtForward, decimals), &row, error))
            return false;
        // A sum over no cheques has no value: its cell stays empty.
        if (!row.value(0).isNull())
            s.bfIssued = rawOf(row.value(0));
        if (!row.value(1).isNull())
            s.bfReceived = rawOf(row.value(1));
        // Only a 3 keeps three decimals; anything else, a null included, counts as 2.
        s.bfDecimals = row.value(3).toInt() == 3 ? 3 : 2;
        if (stop && stop())
            return false;
    }
    if (!read(exactSums(db, listSums(q), decimals), &row, error))
        return false;
    // Unlike the brought-forward figures, null list totals become 0 here, because toLongLong of a
    // null gives 0.
    s.issued = rawOf(row.value(0));
    s.received = rawOf(row.value(1));
    s.decimals = row.value(3).toInt() == 3 ? 3 : 2;
    s.count = row.value(2).toLongLong();
    *out = s;
    return true;
}

// clear() runs first so that no block, mark, sum or error of the previous list survives into the
// new one.
void RegisterGrid::reset(const ListQuery& query)
{
    clear();
    m_query = query;
    m_active = true;
}

// m_db, m_clock and m_blockRows are left as they are.
void RegisterGrid::clear()
{
    m_query = {};
    m_active = false;
    m_countKnown = false;
    m_count = 0;
    m_known = 0;
    m_tailOrder = QVariant();
    m_tailKey = 0;
    m_tailNet = 0;
    m_blocks.clear();
    m_sums.reset();
    m_marks.clear();
    m_allMark = Mark::None;
    m_error.clear();
    m_decimalsRead = false;
    m_decimals.clear();
}

// The connection last handed to fetchPage(), loadBroughtForward() or detached() is used; without
// one, Db::main() is used.
QSqlDatabase RegisterGrid::db() const { return m_db.isValid() ? m_db : Db::main(); }

// Decimals are read once per list. On failure m_decimalsRead stays false, so a later call tries
// again, and m_error makes broken() true.
bool RegisterGrid::readDecimals() const
{
    if (m_decimalsRead)
        return true;
    QString error;
    m_decimals = accountDecimals(db(), m_query.company, &error);
    if (!error.isEmpty()) {
        m_error = error;
        return false;
    }
    m_decimalsRead = true;
    return true;
}

bool RegisterGrid::read(Seek seek, const Row* from, int limit, int offset, std::vector<Row>* out) const
{
    const QSqlDatabase conn = db();
    if (!readDecimals())
        return false;
    const QString& col = m_query.orderColumn;
    QString sql = selectHead();
    // The order column is spliced in as the last selected column, just before the first " FROM ",
    // so each row reads it at index Col::ColCount.
    sql.insert(sql.indexOf(QLatin1String(" FROM ")), QStringLiteral(", ") + orderText(conn, col));
    sql += QStringLiteral(" WHERE ") + m_query.where;
    QVariantList params = m_query.params;
    // Backward reads use descending order so that LIMIT takes the rows nearest the seek point;
    // they are reversed into list order at the end.
    const bool desc = seek == Seek::Before || seek == Seek::FromEnd || seek == Seek::OffsetFromEnd;
    if (seek == Seek::After && from) {
        // Null orders sort first here (NULLS FIRST below). After a null row come the later nulls
        // by key, then every non-null row.
        if (from->order.isNull()) {
            sql += QStringLiteral(" AND ((%1 IS NULL AND c.CAutokey > ?) OR %1 IS NOT NULL)").arg(col);
            params << from->key;
        } else if (m_query.orderLowParam >= 0) {
            // The lower bound rises to the row, so the index seeks to it.
            params[m_query.orderLowParam] = from->order;
            sql += QStringLiteral(" AND (%1 > ? OR c.CAutokey > ?)").arg(col);
            params << from->order << from->key;
        } else {
            // A row comparison: strictly after the pair (order, CAutokey), so a tie in the order
            // column is broken by the key.
            sql += QStringLiteral(" AND (%1, c.CAutokey) > (?, ?)").arg(col);
            params << from->order << from->key;
        }
    } else if (seek == Seek::Before && from) {
        sql += QStringLiteral(" AND (%1, c.CAutokey) < (?, ?)").arg(col);
        params << from->order << from->key;
    }
    // NULLS FIRST is added only for views whose order column may be null, matching the null case
    // of the After seek; the descending reads carry no NULLS clause.
    if (desc)
        sql += QStringLiteral(" ORDER BY %1 DESC, c.CAutokey DESC LIMIT ?").arg(col);
    else
        sql += QStringLiteral(" ORDER BY ") + col +
               (m_query.orderMayBeNull ? QStringLiteral(" NULLS FIRST") : QString()) +
               QStringLiteral(", c.CAutokey LIMIT ?");
    params << limit;
    // Position reads. With OffsetFromEnd the offset counts from the list's end, because those
    // reads are descending.
    if (seek == Seek::Offset || seek == Seek::OffsetFromEnd) {
        sql += QStringLiteral(" OFFSET ?");
        params << offset;
    }

    // Read to its end before anything else runs on the connection; an error
    // part-way is reported, never taken for the last row.
    Db::Stream q(conn, sql, params);
    // out is cleared before the loop, so a failed read can never hand back rows from an earlier
    // call.
    out->clear();
    while (q.ok() && q.next()) {
        Row r;
        r.key = q.value(Col::CAutokey).toInt();
        // A date of 0 is also the "none" value, so the null bit is set and the field stays 0.
        if (!(r.odate = dayOf(q.value(Col::odate))))
            r.nulls |= NoOdate;
        if (!(r.cdate = dayOf(q.value(Col::cdate))))
            r.nulls |= NoCdate;
        r.party = q.value(Col::party).toString();
        r.bank = q.value(Col::bank).toString();
        const QVariant cno = q.value(Col::cno);
        if (cno.isNull())
            r.nulls |= NoCno;
        else
            r.cno = cno.toInt();
        // Each row takes its account's decimals, or 2 when the account is not in the map.
        r.decimals = quint8(m_decimals.value(q.value(Col::AccKey).toInt(), 2));
        // Null amounts set their bit and hold 0. Other amounts are rounded to the row's decimals,
        // so block sums add exactly what the cells show.
        auto amount = [&](int c, NullBit bit) -> qint64 {
            const QVariant v = q.value(c);
            if (v.isNull()) {
                r.nulls |= bit;
                return 0;
            }
            return shownAmount(v.toDouble(), r.decimals).raw();
        };
        r.amt = amount(Col::amt, NoAmt);
        r.user = q.value(Col::username1).toString();
        r.ref = q.value(Col::ref).toString();
        r.amtRec = amount(Col::amtRec, NoAmtRec);
        r.status = q.value(Col::Status).toString();
        // The order column spliced in above, kept as stored for the next seek.
        r.order = q.value(Col::ColCount);
        out->push_back(std::move(r));
    }
    // On failure the rows are thrown away and m_error is set, so broken() turns true and row()
    // gives nullptr from then on.
    if (!q.ok()) {
        m_error = q.error();
        out->clear();
        return false;
    }
    if (desc)
        std::reverse(out->begin(), out->end());
    return true;
}

// Example: rows with (amtRec 100, amt 0) and then (0, 30) give cum 100 and then 70, and net 70. An
// empty block has net 0.
void RegisterGrid::finish(Block& b)
{
    qint64 cum = 0;
    for (Row& r : b.rows) {
        cum += r.amtRec - r.amt;
        r.cum = cum;
    }
    b.net = cum;
}

// Pages continue from the tail pair (order, key) of the last row read; the first page starts from
// the top. Row i goes into block i / m_blockRows. A block's before is the running net of every row
// ahead of it: with 256 rows per block, block 1 opens with the net of rows 0 to 255.
bool RegisterGrid::fetchPage(const QSqlDatabase& conn, int limit, QString* error)
{
    m_db = conn;
    if (!m_active || m_countKnown)
        return true;
    Row tail;
    tail.order = m_tailOrder;
    tail.key = m_tailKey;
    std::vector<Row> rows;
    if (!read(Seek::After, m_known > 0 ? &tail : nullptr, limit, 0, &rows)) {
        if (error)
            *error = m_error;
        return false;
    }
    for (Row& r : rows) {
        const int b = m_known / m_blockRows;
        auto [it, added] = m_blocks.try_emplace(b);
        Block& block = it->second;
        if (added)
            block.before = m_tailNet;
        m_tailNet += r.amtRec - r.amt;
        m_tailOrder = r.order;
        m_tailKey = r.key;
        block.rows.push_back(std::move(r));
        finish(block);
        block.used = ++m_clock;
        ++m_known;
    }
    // A page shorter than limit ends the list. A list that ends exactly on a page boundary needs
    // one more, empty, page.
    if (int(rows.size()) < limit) {
        m_countKnown = true;
        m_count = m_known;
    }
    // -1 matches no block index, so no block is spared.
    evict(-1);
    return true;
}

// Runs both sums statements on conn, on the calling thread, once per list.
bool RegisterGrid::loadBroughtForward(const QSqlDatabase& conn, QString* error)
{
    m_db = conn;
    if (!m_active || m_sums)
        return true;
    if (!readDecimals()) {
        if (error)
            *error = m_error;
        return false;
    }
    Sums s;
    QString why;
    if (!computeSums(conn, m_query, m_decimals, snapshotReader(conn), &s, &why)) {
        if (error)
            *error = why;
        return false;
    }
    setSums(s);
    return true;
}

// The count is set only when paging has not already found it. It never drops below the rows
// already read: with sums.count 900 and m_known 1000, the count is 1000.
void RegisterGrid::setSums(const Sums& sums)
{
    if (!m_active)
        return;
    m_sums = sums;
    if (!m_countKnown) {
        m_countKnown = true;
        m_count = int(qMax<qint64>(sums.count, m_known));
    }
}

// A missing brought-forward figure counts as 0, so a list without one starts from 0.
qint64 RegisterGrid::bfNet() const
{
    return m_sums ? m_sums->bfReceived.value_or(0) - m_sums->bfIssued.value_or(0) : 0;
}

// The list's net is before + net + after for every block, so either side yields the other.
// Example: received 1000 and issued 400 give 600; with net 50 and after 200, before is 350.
// Without a cached side, one sums statement runs over the shorter side.
std::optional<qint64> RegisterGrid::before(int blockIndex) const
{
    auto it = m_blocks.find(blockIndex);
    if (it == m_blocks.end())
        return std::nullopt;
    Block& b = it->second;
    if (b.before)
        return b.before;
    if (!m_sums)
        return std::nullopt;
    if (b.after) {
        b.before = m_sums->received - m_sums->issued - b.net - *b.after;
        return b.before;
    }
    // A block reached by its position: the rows on its shorter side, summed.
    if (b.rows.empty())
        return std::nullopt;
    // Blocks past the middle sum the rows after their last row and keep that as after. Earlier
    // blocks sum the rows before their first row, which is before itself.
    const bool fromEnd = blockIndex * m_blockRows > count() / 2;
    const Row& edge = fromEnd ? b.rows.back() : b.rows.front();
    const QSqlDatabase conn = db();
    Statement side = listSums(m_query);
    side.sql += QStringLiteral(" AND (%1, c.CAutokey) %2 (?, ?)").arg(m_query.orderColumn, fromEnd ? ">" : "<");
    side.params << edge.order << edge.key;
    QVariantList row;
    QString error;
    if (!snapshotReader(conn)(exactSums(conn, side, m_decimals), &row, &error)) {
        m_error = error;
        return std::nullopt;
    }
    // Column 1 is received and column 0 is issued, as in computeSums().
    const qint64 net = rawOf(row.value(1)) - rawOf(row.value(0));
    if (fromEnd)
        b.after = net;
    b.before = fromEnd ? m_sums->received - m_sums->issued - b.net - net : net;
    return b.before;
}

// Drops the block with the oldest used stamp until at most kMaxBlocks remain, never the block
// keep. It stops when that block is the only one left.
void RegisterGrid::evict(int keep) const
{
    // The views whose order column may be empty read forward only: they
    // keep what they read (one day's entries, one number's rows).
    if (m_query.orderMayBeNull)
        return;
    while (int(m_blocks.size()) > kMaxBlocks) {
        auto oldest = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->first != keep && (oldest == m_blocks.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == m_blocks.end())
            return;
        m_blocks.erase(oldest);
    }
}

// True exactly when row() would take its OFFSET branch: a middle block with no partial read of its
// own, no full previous block and no non-empty next block. With 256 rows per block and a count of
// 1000, index 800 falls in block 3 (first row 768, and 1024 >= 1000) and is read from the end, so
// this gives false.
bool RegisterGrid::needsPositionRead(int index) const
{
    if (!m_active || !m_countKnown || m_query.orderMayBeNull || index < 0 || index >= count() || broken())
        return false;
    const int b = index / m_blockRows;
    const int first = b * m_blockRows;
    if (first == 0 || first + m_blockRows >= count())
        return false;
    const auto kept = [&](int i, bool whole) {
        auto it = m_blocks.find(i);
        return it != m_blocks.end() && (whole ? int(it->second.rows.size()) == m_blockRows : !it->second.rows.empty());
    };
    return !kept(b, false) && !kept(b - 1, true) && !kept(b + 1, false);
}

// The copy carries no blocks, marks, tail or error, and its clock starts anew, so every block it
// reads is fresh.
RegisterGrid RegisterGrid::detached(const QSqlDatabase& conn) const
{
    RegisterGrid g;
    g.m_query = m_query;
    g.m_db = conn;
    g.m_decimals = m_decimals;
    g.m_decimalsRead = m_decimalsRead;
    g.m_active = m_active;
    g.m_countKnown = m_countKnown;
    g.m_count = m_count;
    g.m_known = m_known;
    g.m_sums = m_sums;
    g.m_blockRows = m_blockRows;
    return g;
}

// When the sums are known, before() is also resolved; this may run a side-sums statement, so the
// block comes back with its balance.
bool RegisterGrid::readBlockOf(int index)
{
    if (!row(index))
        return false;
    if (m_sums && !before(index / m_blockRows))
        return false;
    return !broken();
}

// Block indexes line up only at the same block size and count. Otherwise nothing is taken. Each
// adopted block gets a new stamp and is spared by its own evict(), though a later one may still
// drop it.
void RegisterGrid::adopt(RegisterGrid&& other)
{
    if (!m_active || other.m_blockRows != m_blockRows || other.count() != count())
        return;
    for (auto& [index, block] : other.m_blocks) {
        auto it = m_blocks.find(index);
        if (it != m_blocks.end() && !it->second.rows.empty())
            continue;
        block.used = ++m_clock;
        m_blocks[index] = std::move(block);
        evict(index);
    }
}

const RegisterGrid::Row* RegisterGrid::row(int index) const
{
    if (!m_active || index < 0 || index >= count() || broken())
        return nullptr;
    const int b = index / m_blockRows;
    const int first = b * m_blockRows;
    // The last block may be short: with a count of 1000 and 256 rows per block, block 3 starts at
    // 768 and expects 232 rows.
    const int expected = qMin(m_blockRows, count() - first);
    auto it = m_blocks.find(b);
    if (it != m_blocks.end() && index < first + int(it->second.rows.size())) {
        it->second.used = ++m_clock;
        return &it->second.rows[size_t(index - first)];
    }
    std::vector<Row> rows;
    Block fresh;
    // Rows are appended after the block's last row. Its before stays valid, and finish()
    // recomputes cum and net over the longer block.
    if (it != m_blocks.end() && !it->second.rows.empty()) {
        // A block read in part: go on from its last row.
        Block& block = it->second;
        if (!read(Seek::After, &block.rows.back(), expected - int(block.rows.size()), 0, &rows))
            return nullptr;
        if (rows.empty())
            return nullptr;
        for (Row& r : rows)
            block.rows.push_back(std::move(r));
        finish(block);
        block.used = ++m_clock;
        return index < first + int(block.rows.size()) ? &block.rows[size_t(index - first)] : nullptr;
    }
    auto prev = m_blocks.find(b - 1);
    auto next = m_blocks.find(b + 1);
    // Seeking on from a full previous block chains the balance: before = previous before +
    // previous net. after is derived only when this block came back full, since a short read would
    // leave rows unaccounted for.
    if (prev != m_blocks.end() && int(prev->second.rows.size()) == m_blockRows) {
        if (!read(Seek::After, &prev->second.rows.back(), expected, 0, &rows))
            return nullptr;
        fresh.rows = std::move(rows);
        finish(fresh);
        if (prev->second.before)
            fresh.before = *prev->second.before + prev->second.net;
        if (prev->second.after && int(fresh.rows.size()) == expected)
            fresh.after = *prev->second.after - fresh.net;
    } else if (m_query.orderMayBeNull) {
        // Forward only, so the blocks before it come first.
        if (b > 0)
            return row(first - 1) ? row(index) : nullptr;
        if (!read(Seek::After, nullptr, expected, 0, &rows))
            return nullptr;
        fresh.rows = std::move(rows);
        finish(fresh);
        fresh.before = 0;
    } else if (next != m_blocks.end() && !next->second.rows.empty()) {
        if (!read(Seek::Before, &next->second.rows.front(), expected, 0, &rows))
            return nullptr;
        fresh.rows = std::move(rows);
        finish(fresh);
        if (next->second.after)
            fresh.after = *next->second.after + next->second.net;
        if (next->second.before && int(fresh.rows.size()) == expected)
            fresh.before = *next->second.before - fresh.net;
    } else if (first + expected == count() && m_countKnown) {
        // The last rows: read from the end, no matter how long the list.
        if (!read(Seek::FromEnd, nullptr, expected, 0, &rows))
            return nullptr;
        fresh.rows = std::move(rows);
        finish(fresh);
        // Nothing follows the last block, so its after is 0.
        fresh.after = 0;
    } else {
        // By position, counted from the nearer end of the list.
        const bool fromEnd = m_countKnown && first > count() / 2;
        if (!read(first == 0 ? Seek::After : fromEnd ? Seek::OffsetFromEnd : Seek::Offset, nullptr, expected,
                  fromEnd ? count() - first - expected : first, &rows))
            return nullptr;
        fresh.rows = std::move(rows);
        finish(fresh);
        if (first == 0)
            fresh.before = 0;
    }
    // An empty read is not stored, so the next call tries again.
    if (fresh.rows.empty())
        return nullptr;
    fresh.used = ++m_clock;
    // The new block is stored before evict(), and its index is passed so that it cannot be the
    // block dropped.
    Block& placed = m_blocks[b] = std::move(fresh);
    evict(b);
    return index < first + int(placed.rows.size()) ? &placed.rows[size_t(index - first)] : nullptr;
}

int RegisterGrid::rowsHeld() const
{
    int n = 0;
    for (const auto& [index, block] : m_blocks)
        n += int(block.rows.size());
    return n;
}

// Accounts form uses the most decimals among the list's accounts, and among the brought-forward
// accounts when a brought-forward figure exists. For example, list decimals 2 with a three-decimal
// brought-forward account give three decimals.
QString RegisterGrid::balance(qint64 raw, Form form) const
{
    const Currency value = Currency::fromRaw(raw);
    if (form == Form::Screen || !m_sums)
        return balanceText(value);
    // The brought-forward accounts count too: a list may hold no row of one.
    const bool bf = m_sums->bfIssued || m_sums->bfReceived;
    const int decimals = std::max(m_sums->decimals, bf ? m_sums->bfDecimals : 2);
    return Runtime::formatNumber(value, decimals == 3 ? u"#,##0.000" : u"#,##0.00");
}

// Column 1 is the one-based serial and column 6 the cheque number padded to six digits. Column 9
// is the balance, bfNet() + the block's before + the row's cum, which stays empty until both the
// sums and the block's before are known.
QString RegisterGrid::chequeText(const Row& r, int index, int column, Form form) const
{
    switch (column) {
    case 0:
        return QString::number(r.key);
    case 1:
        return QString::number(index + 1);
    case 2:
        return (r.nulls & NoOdate) ? QString() : dayText(r.odate);
    case 3:
        return r.party;
    case 4:
        return (r.nulls & NoCdate) ? QString() : dayText(r.cdate);
    case 5:
        return r.bank;
    case 6:
        return (r.nulls & NoCno) ? QString() : Runtime::formatNumber(double(r.cno), u"000000");
    case 7:
        return (r.nulls & NoAmtRec) ? QString() : Runtime::plainAmount(Currency::fromRaw(r.amtRec), r.decimals);
    case 8:
        return (r.nulls & NoAmt) ? QString() : Runtime::plainAmount(Currency::fromRaw(r.amt), r.decimals);
    case 9: {
        if (!m_sums)
            return QString();
        const auto prior = before(index / m_blockRows);
        return prior ? balance(bfNet() + *prior + r.cum, form) : QString();
    }
    case 10:
        return r.ref;
    case 11:
        return r.user;
    case 12:
        return r.status;
    }
    return QString();
}

QString RegisterGrid::text(int gridRow, int column, Form form) const
{
    if (!m_active || column < 0 || column >= kColumns)
        return QString();
    const RowMap m = map();
    switch (m.kind(gridRow)) {
    case RowMap::Cheque: {
        const int i = m.chequeIndex(gridRow);
        const Row* r = row(i);
        if (!r)
            return QString();
        return chequeText(*r, i, column, form);
    }
    // The balance cell shows whenever sums are loaded, 0 plus nothing without a brought-forward
    // statement. The label and the amounts need that statement.
    case RowMap::BroughtForward:
        if (column == 9)
            return m_sums ? balance(bfNet(), form) : QString();
        if (m_query.broughtForward.isEmpty() || !m_sums)
            return QString();
        if (column == 3)
            return QStringLiteral("Brought Forward");
        if (column == 7 && m_sums->bfReceived)
            return Runtime::plainAmount(Currency::fromRaw(*m_sums->bfReceived), m_sums->bfDecimals);
        if (column == 8 && m_sums->bfIssued)
            return Runtime::plainAmount(Currency::fromRaw(*m_sums->bfIssued), m_sums->bfDecimals);
        return QString();
    // The label shows even before the sums. Received, issued and balance add the brought-forward
    // figures to the list's totals.
    case RowMap::Total: {
        if (column == 3)
            return QStringLiteral("Total");
        if (!m_sums)
            return QString();
        const qint64 rec = m_sums->bfReceived.value_or(0) + m_sums->received;
        const qint64 iss = m_sums->bfIssued.value_or(0) + m_sums->issued;
        if (column == 7)
            return balance(rec, form);
        if (column == 8)
            return balance(iss, form);
        if (column == 9)
            return balance(rec - iss, form);
        return QString();
    }
    default:
        return QString();
    }
}

// With 5 cheques, rows() is 9, so the Total row is grid row 7. Both figures are the Screen-form
// texts.
QStringList figureTexts(const RegisterGrid& grid, int column)
{
    const RowMap m = grid.map();
    if (!grid.complete() || !grid.broughtForwardLoaded())
        return {};
    if (column == 1)
        return {QString::number(m.cheques)};
    if (column >= 7 && column <= 9)
        return {grid.text(1, column), grid.text(m.rows() - 2, column)};
    return {};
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
            const Mark k = mark(gridRow);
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

// Marks are kept by cheque index, so they follow positions in the list. An index without its own
// mark shows the mark last set for all rows.
Mark RegisterGrid::mark(int gridRow) const
{
    const RowMap m = map();
    return m.kind(gridRow) == RowMap::Cheque ? m_marks.value(m.chequeIndex(gridRow), m_allMark) : Mark::None;
}

void RegisterGrid::setMark(int gridRow, Mark k)
{
    const RowMap m = map();
    if (m.kind(gridRow) == RowMap::Cheque)
        m_marks.insert(m.chequeIndex(gridRow), k);
}

// The individual marks are cleared, so every cheque row shows k.
void RegisterGrid::setAllMarks(Mark k)
{
    m_marks.clear();
    m_allMark = k;
}

// May read the row's block when it is not kept, and gives 0 when that read fails.
int RegisterGrid::key(int gridRow) const
{
    const RowMap m = map();
    if (m.kind(gridRow) != RowMap::Cheque)
        return 0;
    const Row* r = row(m.chequeIndex(gridRow));
    return r ? r->key : 0;
}

}  // namespace Register
