// The template maker's names: as a template may write them, and as the
// engines name a result column.

#include "TemplateMakerParts.h"

#include <QRegularExpression>

namespace TemplateMaker {

bool Maker::plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"), QRegularExpression::CaseInsensitiveOption);
    static const QStringList words = {QStringLiteral("case"),   QStringLiteral("coalesce"), QStringLiteral("greatest"),
                                      QStringLiteral("least"),  QStringLiteral("nullif"),   QStringLiteral("numeric"),
                                      QStringLiteral("exists"), QStringLiteral("int4"),     QStringLiteral("int8"),
                                      QStringLiteral("text"),   QStringLiteral("varchar"),  QStringLiteral("row")};
    return plain.match(name).hasMatch() && !words.contains(name, Qt::CaseInsensitive);
}

QString Maker::quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A name as a template may write it: on the server an unquoted name in
// any capitals (the grammar folds it) or the name quoted as it is; on
// SQLite any capitals, quoted or not.
QString Maker::written(const QString& name)
{
    if (!plainName(name))
        return quoted(m_server || !chance(50) ? name : otherCapitals(name));
    switch (pick(0, 2)) {
    case 0:
        return name;
    case 1:
        return otherCapitals(name);
    default:
        return quoted(m_server ? name : otherCapitals(name));
    }
}

QString Maker::otherCapitals(const QString& name)
{
    QString out = name;
    const int flips = pick(0, 3);
    for (int i = 0; i < out.size(); ++i)
        if ((i + flips) % 2 == 0)
            out[i] = out.at(i).toUpper();
    return out;
}

// The name the engine gives a result column written without AS.
QString Maker::engineName(const Expr& e) const
{
    if (m_server || e.column)
        return e.name;
    return e.sql;  // SQLite names it by its text
}

QString Maker::columnList(QList<Column>* columns)
{
    QStringList names;
    for (Column& c : *columns) {
        c.name = alias("k");
        names << c.name;
    }
    return QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
}

// SQLite tells apart two columns of one name by a number after it.
void Maker::distinctNames(QList<Column>* columns) const
{
    if (m_server)
        return;
    for (int i = 0; i < columns->size(); ++i)
        for (int j = 0, n = 0; j < i; ++j)
            if (columns->at(j).name.compare(columns->at(i).name, Qt::CaseInsensitive) == 0)
                (*columns)[i].name += QStringLiteral(":%1").arg(++n);
}

// A value made a result column in one of the ways the engines name one.
Expr Maker::named(const Expr& e, int way)
{
    Expr out;
    switch (way) {
    case 0:
        out = e;
        break;
    case 1:
        out = made(Kind::Number, QStringLiteral("%1 + 0").arg(e.sql), e.weight + 2);
        break;
    case 2:
        out = caseOf(Kind::Number, QStringLiteral("CASE WHEN true THEN %1 ELSE 0 END").arg(e.sql), e.weight + 3, nullptr);
        break;
    case 3:
        out = call(Kind::Number, QStringLiteral("COALESCE"), {e, made(Kind::Number, QStringLiteral("0"), 1)});
        break;
    case 4:
        out = call(Kind::Number, QStringLiteral("NULLIF"), {e, made(Kind::Number, QStringLiteral("-1"), 1)});
        break;
    case 5:
        out = castTo(e, QStringLiteral("numeric"), QStringLiteral("numeric"), Kind::Number, m_server && chance(50));
        break;
    case 6:
        out = call(Kind::Number, QStringLiteral("abs"), {e});
        break;
    case 7: {
        const bool as = chance(50);
        const QString inner = as ? QStringLiteral(" AS v") : QString();
        out = made(Kind::Number, QStringLiteral("(SELECT %1%2)").arg(e.sql, inner), e.weight + 2,
                   as ? QStringLiteral("v") : e.name, 2);
        break;
    }
    default:
        break;
    }
    if (way >= 8 || !nameable(out)) {
        const QString name = way == 9 ? QStringLiteral("v") : alias("c");
        out = e;
        out.sql = e.sql + QStringLiteral(" AS ") + written(name);
        out.name = name;
        return out;
    }
    out.name = engineName(out);
    return out;
}

}  // namespace TemplateMaker
