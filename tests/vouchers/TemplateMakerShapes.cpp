// Templates of fixed shapes: a wide answer, and the templates offices write.

#include "TemplateMaker.h"
#include "TemplateMakerParts.h"

namespace TemplateMaker {

rc::Gen<std::string> wideQueries()
{
    return rc::gen::exec([] {
        // (A draw past the smallest sizes, as in Maker::query.)
        const bool wide = *rc::gen::inRange(0, 100) % 2 == 1;
        // A wide draw gives 200 columns less a draw of 0 to 20; otherwise the column count comes
        // from a draw of 1 to 30.
        const int n = wide ? 200 - pick(0, 20) : pick(1, 30);
        const QStringList values = {QStringLiteral("NULL"), QStringLiteral("''"), QStringLiteral("'x'"),
                                    QStringLiteral("0"), QStringLiteral("a0.cno")};
        QStringList columns;
        int key = 0;
        for (int i = 0; i < n; ++i) {
            const QString& value = values.at(pick(0, int(values.size()) - 1));
            // Records the 1-based position of the first column that reads a0.cno, which is the
            // only value that differs between rows. For example, if w3 is the first such column,
            // key becomes 4 and the query ends "ORDER BY 4". If no column reads a0.cno, key stays
            // 0 and no ORDER BY is written.
            if (key == 0 && value == values.last())
                key = i + 1;
            // Each column gets its own alias (w0, w1, ...), so repeated values never clash by
            // name.
            columns << QStringLiteral("%1 AS w%2").arg(value).arg(i);
        }
        // 5^6 rows at most, past the reading's 10,000.
        QStringList tables;
        const int crossed = wide ? 6 : pick(1, 6);
        // The copies are aliased a0, a1, ..., so a0.cno in the columns always names the first
        // copy.
        for (int i = 0; i < crossed; ++i)
            tables << QStringLiteral("tblChequeDet a%1").arg(i);
        // The one column that varies sorted, so that the rows a LIMIT keeps
        // are the same whichever way an engine joins the tables.
        return QStringLiteral("SELECT %1 FROM %2%3 LIMIT %4")
            .arg(columns.join(QStringLiteral(", ")), tables.join(QStringLiteral(", ")),
                 key == 0 ? QString() : QStringLiteral(" ORDER BY %1").arg(key))
            .arg(wide ? 10000 : pick(1, 10000))
            .toStdString();
    });
}

rc::Gen<std::string> officeQueries(bool server)
{
    return rc::gen::exec([server] {
        // One FROM source, together with the expressions that read its amount, party, reference,
        // date and row key from it. The field where is null unless the source needs a condition of
        // its own to keep its meaning.
        struct Base {
            const char* from;
            const char* amount;
            const char* party;
            const char* ref;
            const char* date;
            const char* key;
            const char* where;
        };
        const QList<Base> bases = {
            {"tblChequeDet c", "c.amt", "c.party", "c.ref", "c.cdate", "c.cno", nullptr},
            {"tblPV v JOIN tblPVDet d ON d.pvauto = v.chkAutokey", "d.amount", "v.party", "d.billno", "v.vdate",
             "v.chkAutokey", nullptr},
            {"tblPV v", "CAST(v.amt AS numeric)", "v.party", "v.ref", "v.cdate", "v.chkAutokey", nullptr},
            {"tblChequeDet c LEFT JOIN tblPV v ON v.party = c.party", "c.amt", "c.party", "COALESCE(v.pvno, c.ref)",
             "c.cdate", "c.cno", nullptr},
            // IN (SELECT party FROM tblPV), written as a join.
            {"tblChequeDet c JOIN (SELECT DISTINCT party FROM tblPV) s ON s.party = c.party", "c.amt", "c.party", "c.ref",
             "c.cdate", "c.cno", nullptr},
            // EXISTS (lines of the voucher), written as a join.
            {"tblPV v LEFT JOIN (SELECT DISTINCT pvauto FROM tblPVDet) s ON s.pvauto = v.chkAutokey",
             "CAST(v.amt AS numeric)", "v.party", "v.pvno", "v.vdate", "v.chkAutokey", "s.pvauto IS NOT NULL"},
        };
        // All later expressions are built from this one drawn source, so every column and filter
        // names the same aliases.
        const Base& b = bases.at(pick(0, int(bases.size()) - 1));
        const QString amount = QString::fromLatin1(b.amount);
        // Adds a numeric cast only when the amount is not already one, so nothing is cast twice.
        // For example, "c.amt" becomes "CAST(c.amt AS numeric)", while "CAST(v.amt AS numeric)"
        // stays as it is.
        const QString exact = amount.startsWith(QLatin1String("CAST")) ? amount : QStringLiteral("CAST(%1 AS numeric)").arg(amount);
        const QString ref = QString::fromLatin1(b.ref);
        QStringList filters;
        // Only the last source sets where. Its condition comes first, and any drawn filter is
        // joined to it with AND.
        if (b.where)
            filters << QString::fromLatin1(b.where);
        // Draws of 0 and 4 fall to default and add no filter.
        switch (pick(0, 4)) {
        case 1:
            filters << QStringLiteral("%1 > 0").arg(amount);
            break;
        case 2:
            filters << QStringLiteral("%1 IS NOT NULL").arg(QString::fromLatin1(b.party));
            break;
        case 3:
            filters << QStringLiteral("EXISTS (SELECT 1 FROM tblPVDet e WHERE e.pvauto = %1)").arg(QString::fromLatin1(b.key));
            break;
        default:
            break;
        }
        // The server flag picks the dialect for the month key: to_char and date_trunc when it is
        // set, strftime otherwise.
        const QString month = server ? QStringLiteral("to_char(date_trunc('month', %1), 'YYYY-MM')").arg(QString::fromLatin1(b.date))
                                     : QStringLiteral("strftime('%Y-%m', %1)").arg(QString::fromLatin1(b.date));
        // The empty key makes a grouped query aggregate the whole source in one row with no GROUP
        // BY. A plain query draws a key too but never uses it.
        const QStringList keys = {QString(), QString::fromLatin1(b.party), month, QStringLiteral("COALESCE(%1, '-')").arg(ref)};
        const QString key = keys.at(pick(0, int(keys.size()) - 1));
        const bool grouped = chance(60);
        QStringList columns;
        if (grouped) {
            const QStringList measures = {
                QStringLiteral("sum(%1) AS total").arg(amount),
                QStringLiteral("count(*) AS n"),
                QStringLiteral("avg(%1) AS average").arg(amount),
                QStringLiteral("sum(%1) / count(*) AS ratio").arg(exact),
                QStringLiteral("round(avg(%1), 2) AS mean").arg(exact),
                QStringLiteral("sum(CASE WHEN %1 > 100 THEN %1 ELSE 0 END) AS large").arg(amount),
                QStringLiteral("max(COALESCE(%1, '-')) AS ref").arg(ref),
                QStringLiteral("sum(%1) / NULLIF(count(*), 0) AS per").arg(amount),
                QStringLiteral("min(%1) AS least").arg(amount),
                QStringLiteral("sum(%1) * 100 / NULLIF(sum(%1), 0) AS share").arg(exact),
            };
            // The key is listed first, so ORDER BY 1 sorts by the group whenever there is one.
            if (!key.isEmpty())
                columns << key + QStringLiteral(" AS grp");
            const int n = pick(1, 3);
            for (int i = 0; i < n; ++i) {
                const QString m = measures.at(pick(0, int(measures.size()) - 1));
                // A repeated draw is skipped, so a query may hold fewer measures than draws and
                // never repeats an alias such as total.
                if (!columns.contains(m))
                    columns << m;
            }
        } else {
            const QStringList plain = {
                QString::fromLatin1(b.party),
                QStringLiteral("COALESCE(%1, '-') AS ref").arg(ref),
                QStringLiteral("CASE WHEN %1 >= 1000 THEN 'large' WHEN %1 >= 100 THEN 'middle' ELSE 'small' END AS size")
                    .arg(amount),
                QStringLiteral("%1 AS amount").arg(exact),
                QStringLiteral("%1 * 100 / %1 AS whole").arg(exact),
                QStringLiteral("CASE %1 WHEN 0 THEN 'none' ELSE 'some' END AS kind").arg(exact),
                QStringLiteral("round(%1, 2) AS rounded").arg(exact),
                QStringLiteral("%1 * 2 AS twice").arg(amount),
                QStringLiteral("COALESCE(%1, 0) AS paid").arg(amount),
            };
            const int n = pick(1, 4);
            for (int i = 0; i < n; ++i) {
                const QString c = plain.at(pick(0, int(plain.size()) - 1));
                // As with measures, a repeated column is dropped rather than written twice.
                if (!columns.contains(c))
                    columns << c;
            }
        }
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(b.from));
        // WHERE appears only when the source or the switch gave a filter.
        if (!filters.isEmpty())
            sql += QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));
        // GROUP BY is needed only with a key, since the measures alone are aggregates over all
        // rows.
        if (grouped && !key.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + key;
        // Sorts by the first column, whether that is the group key, a measure or a plain column.
        if (chance(50))
            sql += QStringLiteral(" ORDER BY 1");
        return sql.toStdString();
    });
}

}  // namespace TemplateMaker
