/*
 * Checks text values against the schema catalogue's column lengths before a write, counting code
 * points rather than UTF-16 units and refusing NUL characters. FieldNames objects push their
 * caption maps onto a per-thread stack while they live, and a refusal message looks a column up
 * there from the innermost map outward. The column keeps its own name when no map lists it.
 */
#include "data/ColumnFit.h"

namespace Schema {
namespace {

// Fills error only when the caller asked for one, and returns false so that a check can return its
// result directly.
bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The field names in force, innermost last (one GUI thread writes; each
// thread keeps its own).
thread_local QList<const QHash<QString, QString>*> t_names;

// What a refusal calls the column: its caption where a window named it.
QString fieldName(const QString& column)
{
    // Captions are stored under lower-cased keys, so the column name is lower-cased too. The walk
    // runs from the back so that the newest scope wins.
    const QString key = column.toLower();
    for (qsizetype i = t_names.size() - 1; i >= 0; --i)
        if (const auto it = t_names.at(i)->constFind(key); it != t_names.at(i)->constEnd())
            return *it;
    return column;
}

}  // namespace

FieldNames::FieldNames(const QHash<QString, QString>& captions)
{
    for (auto it = captions.constBegin(); it != captions.constEnd(); ++it) {
        // Example: a caption " &Pay Against: " becomes "Pay Against". A caption left blank is not
        // stored, so that column keeps its own name in messages.
        QString caption = it.value().trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption = caption.chopped(1).trimmed();
        caption.remove(QLatin1Char('&'));
        if (!caption.isEmpty())
            m_captions.insert(it.key().toLower(), caption);
    }
    // The address of the member map is what goes on the stack; the destructor removes it again.
    // Because copying is deleted, that address stays valid for the object's whole life.
    t_names.append(&m_captions);
}

FieldNames::~FieldNames() { t_names.removeOne(&m_captions); }

const Column* findColumn(const Table& t, const QString& name)
{
    for (const auto& c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int textLength(const QString& text)
{
    int n = 0;
    // Example: "a😀" has size 3 but gives 2, because the emoji is one high-low surrogate pair.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

bool fitsColumn(const Column* c, const QVariant& value, QString* error)
{
    // A missing column, a non-text column and a null value all pass here, so the database decides
    // about them.
    if (!c || (c->type != Type::Text && c->type != Type::LongText) || value.isNull())
        return true;
    const QString text = value.toString();
    if (text.contains(QChar(0)))
        return refuse(error, QStringLiteral("The text for \"%1\" holds a NUL character, which cannot be stored.")
                                 .arg(fieldName(c->name)));
    // A text never has more characters than UTF-16 units.
    if (c->length <= 0 || text.size() <= c->length)
        return true;
    // This slower count runs only when the UTF-16 size exceeds the limit. Example: with a limit of
    // 10, a 12-unit text holding two surrogate pairs counts 10 characters and fits.
    const int length = textLength(text);
    if (length > c->length)
        return refuse(error, QStringLiteral("The text for \"%1\" is too long: %2 characters, at most %3 fit.")
                                 .arg(fieldName(c->name))
                                 .arg(length)
                                 .arg(c->length));
    return true;
}

bool fitsColumns(const Table& t, const Db::Row& values, QString* error)
{
    // Stops at the first value that does not fit, so error carries only that value's message.
    for (const auto& [name, value] : values)
        if (!fitsColumn(findColumn(t, name), value, error))
            return false;
    return true;
}

bool fitsColumns(const QString& table, const Db::Row& values, QString* error)
{
    const Table* t = findTable(table);
    // A table the catalogue does not know is passed through unchecked.
    return !t || fitsColumns(*t, values, error);
}

}  // namespace Schema
