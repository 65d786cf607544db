#include "data/ColumnFit.h"

namespace Schema {
namespace {

const Column* findColumn(const Table& t, const QString& name)
{
    for (const auto& c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

int textLength(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

bool fitsColumns(const Table& t, const Db::Row& values, QString* error)
{
    for (const auto& [name, value] : values) {
        const Column* c = findColumn(t, name);
        if (!c || (c->type != Type::Text && c->type != Type::LongText) || value.isNull())
            continue;
        const QString text = value.toString();
        if (text.contains(QChar(0)))
            return refuse(error, QStringLiteral("The text for \"%1\" holds a NUL character, which cannot be stored.")
                                     .arg(c->name));
        // A text never has more characters than UTF-16 units.
        if (c->length <= 0 || text.size() <= c->length)
            continue;
        const int length = textLength(text);
        if (length > c->length)
            return refuse(error, QStringLiteral("The text for \"%1\" is too long: %2 characters, at most %3 fit.")
                                     .arg(c->name)
                                     .arg(length)
                                     .arg(c->length));
    }
    return true;
}

bool fitsColumns(const QString& table, const Db::Row& values, QString* error)
{
    const Table* t = findTable(table);
    return !t || fitsColumns(*t, values, error);
}

}  // namespace Schema
