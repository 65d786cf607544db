#include "reportguard/reading/ReportSqlite.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <memory>

#include "data/Db.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"

namespace Reports {

namespace {

// The real report tables are read only by the company's views (the view
// behind a read is `source`); the temporary database holds those views and
// the company they show.
bool isClosedName(const AuthorizerRefusal& r, const QString& table, const char* database, const char* source)
{
    const bool byView = source && isReportTable(QString::fromUtf8(source));
    // The attached name is drawn anew for each reading and no template can
    // list the databases: only the views name it. (A view flattened into the
    // query reads its table without naming itself.)
    if (database && !r.rows.isEmpty() && r.rows == QLatin1String(database))
        return !isReportTable(table);
    if (qstrcmp(database, "temp") == 0)
        return !(isReportTable(table) || (byView && isCompanyTable(table)));
    if (database)
        return true;
    const QString lower = table.toLower();
    return lower.startsWith(QLatin1String("sqlite_")) || lower.startsWith(QLatin1String("pragma_")) ||
           (r.stored.contains(lower) && !isReportTable(table));
}

// Only selections, reads of the company's views of the report tables and the
// functions a template may call pass; pragmas, the schema table, attached
// or temporary databases and everything else are denied while the statement
// is prepared.
int authorize(void* state, int action, const char* a, const char* b, const char* database, const char* source)
{
    auto* refusal = static_cast<AuthorizerRefusal*>(state);
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_RECURSIVE:
        // SQLite takes a query that names itself as recursive, with or
        // without the word.
        refusal->recursive = true;
        return SQLITE_DENY;
    case SQLITE_READ:
        if (!isClosedName(*refusal, QString::fromUtf8(a), database, source))
            return SQLITE_OK;
        if (refusal->table.isEmpty() && refusal->function.isEmpty())
            refusal->table = QString::fromUtf8(a);
        return SQLITE_DENY;
    case SQLITE_FUNCTION: {
        // LIKE and GLOB are operators, run as functions.
        const QString name = QString::fromUtf8(b).toLower();
        if (isAllowedFunction(name) || name == QLatin1String("like") || name == QLatin1String("glob") ||
            name == QLatin1String("current_date"))
            return SQLITE_OK;
        if (refusal->table.isEmpty() && refusal->function.isEmpty())
            refusal->function = name;
        return SQLITE_DENY;
    }
    default:
        return SQLITE_DENY;
    }
}

// Binds a value as the driver binds it on SQLite.
int bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        return sqlite3_bind_text64(st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// The text of a column the table declares a date (as the program stores
// dates: "2024-03-15", "2024-03-15T09:30:00.000") as that date; the text
// of an expression (no declared type: MAX(cdate), CURRENT_DATE, date(x))
// as a date or a date and time when it is shaped as SQLite's date and time
// functions write them ("2024-03-15", "2024-03-15 09:30:00"), as the server
// gives such an expression a date's type; any other text as it stands.
QVariant stored(const QString& text, QMetaType::Type date)
{
    if (date == QMetaType::QVariant) {
        static const QRegularExpression shaped(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:([ T])(\\d{2}:\\d{2}:\\d{2}(?:\\.\\d{1,3})?))?$"));
        const QRegularExpressionMatch m = shaped.match(text);
        if (!m.hasMatch())
            return text;
        const QVariant read = m.capturedLength(2)
                                  ? stored(m.captured(1) + QLatin1Char('T') + m.captured(3), QMetaType::QDateTime)
                                  : stored(text, QMetaType::QDate);
        // No such day (2024-02-30): the text as it stands.
        return read.typeId() == QMetaType::QString ? QVariant(text) : read;
    }
    if (date == QMetaType::QDate) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            return d;
    } else if (date == QMetaType::QDateTime) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid())
            return at;
    }
    return text;
}

}  // namespace

// SQLite's own date functions, and the argument each takes its time value at.
struct DateFunction {
    const char* name;
    int timeAt;
};
constexpr DateFunction kDateFunctions[] = {
    {"date", 0}, {"time", 0}, {"datetime", 0}, {"julianday", 0}, {"strftime", 1},
};

// Today and now as the desk's clock shows them, once for the reading: SQLite
// reads 'now' (and CURRENT_DATE) on UTC's. The date functions are computed
// by SQLite's own on a private engine in memory, handed the desk's date and
// time where the reading's own asks for now and converts nothing itself
// ('localtime', 'utc' keep SQLite's meaning, which gives the desk's time too).
struct DeskClock {
    struct Call {
        DeskClock* clock;
        DateFunction function;
    };
    sqlite3* engine = nullptr;
    QByteArray now;    // "2026-12-16 10:30:00.000"
    QByteArray today;  // "2026-12-16"
    QList<Call> calls;
    QHash<QByteArray, sqlite3_stmt*> statements;

    DeskClock()
    {
        const QDateTime at = QDateTime::currentDateTime();
        now = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        today = at.date().toString(Qt::ISODate).toUtf8();
        if (sqlite3_open_v2(":memory:", &engine, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK)
            sqlite3_limit(engine, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        for (const DateFunction& f : kDateFunctions)
            calls.append({this, f});
    }
    ~DeskClock()
    {
        for (sqlite3_stmt* st : std::as_const(statements))
            sqlite3_finalize(st);
        sqlite3_close(engine);
    }
    DeskClock(const DeskClock&) = delete;
    DeskClock& operator=(const DeskClock&) = delete;

    sqlite3_stmt* statement(const char* name, int arguments)
    {
        QByteArray sql = QByteArray("SELECT ") + name + '(';
        for (int i = 0; i < arguments; ++i)
            sql += (i ? ",?" : "?");
        sql += ')';
        sqlite3_stmt*& st = statements[sql];
        if (!st && sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            st = nullptr;
        return st;
    }
};

namespace {

// A text or its bytes ('now' whatever its type: SQLite's date functions
// read a BLOB's bytes as a text).
bool isText(sqlite3_value* v, const char* text)
{
    const int type = sqlite3_value_type(v);
    return (type == SQLITE_TEXT || type == SQLITE_BLOB) &&
           sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_value_text(v)), text) == 0;
}

void deskDateFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto* call = static_cast<const DeskClock::Call*>(sqlite3_user_data(context));
    DeskClock* clock = call->clock;
    const int at = call->function.timeAt;
    if (argc < at) {
        sqlite3_result_error(context, "wrong number of arguments", -1);
        return;
    }
    // 'now' is the desk's time; with 'localtime' SQLite's own (UTC's,
    // made the desk's by that modifier), and with 'utc' the desk's made
    // UTC's by it.
    bool now = argc == at || isText(argv[at], "now");
    for (int i = at + 1; i < argc && now; ++i)
        now = !isText(argv[i], "localtime");
    const int arguments = qMax(argc, at + 1);
    sqlite3_stmt* st = clock->statement(call->function.name, arguments);
    if (!st) {
        sqlite3_result_error(context, sqlite3_errmsg(clock->engine), -1);
        return;
    }
    for (int i = 0; i < arguments; ++i) {
        if (i == at && now)
            sqlite3_bind_text(st, i + 1, clock->now.constData(), int(clock->now.size()), SQLITE_STATIC);
        else
            sqlite3_bind_value(st, i + 1, argv[i]);
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(st, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(context);
    else
        sqlite3_result_error(context, sqlite3_errmsg(clock->engine), -1);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

// CURRENT_DATE as the desk's date: SQLite's own gives UTC's.
void deskDate(sqlite3_context* context, int, sqlite3_value**)
{
    const auto* clock = static_cast<const DeskClock*>(sqlite3_user_data(context));
    sqlite3_result_text(context, clock->today.constData(), int(clock->today.size()), SQLITE_TRANSIENT);
}

}  // namespace

namespace {

// How many of the engine's steps pass between two looks at the reading's memory.
constexpr int kMemoryLookSteps = 1000;

// The page caches of each database the connection has open (the main file,
// the temporary database, the attached rows), by name.
QList<std::pair<QByteArray, int>> cacheSizes(sqlite3* handle)
{
    QList<std::pair<QByteArray, int>> sizes;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA database_list", -1, &list, nullptr) != SQLITE_OK)
        return sizes;
    while (sqlite3_step(list) == SQLITE_ROW)
        sizes.append({QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list, 1))), 0});
    sqlite3_finalize(list);
    for (auto& [name, size] : sizes) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = "PRAGMA \"" + QByteArray(name).replace('"', "\"\"") + "\".cache_size";
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            size = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    return sizes;
}

void setCacheSize(sqlite3* handle, const QByteArray& database, int size)
{
    const QByteArray sql = "PRAGMA \"" + QByteArray(database).replace('"', "\"\"") + "\".cache_size = " +
                           QByteArray::number(size);
    sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

SqliteGuard::SqliteGuard(const QSqlDatabase& db, const QString& rows) : m_handle(Db::sqliteHandle(db))
{
    if (!m_handle)
        return;
    m_refusal.rows = rows;
    // The bounds are the reading's connection's own: nothing else the desk
    // does on SQLite meanwhile (the register read on the window's thread)
    // meets them. Its caches, and with them each of its sorts (the engine
    // sizes a sort by the main file's cache), keep to kSqliteReadingCacheKb
    // and go to temporary files past it; its memory is looked at as it runs.
    m_caches = cacheSizes(m_handle);
    for (const auto& [name, size] : std::as_const(m_caches))
        setCacheSize(m_handle, name, -int(kSqliteReadingCacheKb));
    m_memoryAtStart = sqlite3_memory_used();
    sqlite3_progress_handler(m_handle, kMemoryLookSteps, &SqliteGuard::look, this);
    m_length = sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    m_columns = sqlite3_limit(m_handle, SQLITE_LIMIT_COLUMN, kMaxColumns);
    m_pattern = sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMaxPatternBytes);
    Db::Stream names(db, QStringLiteral("SELECT name FROM sqlite_master UNION SELECT name FROM sqlite_temp_master"));
    while (names.next())
        m_refusal.stored.insert(names.text(0).toLower());
    // Without the list a count of rows could not be judged: nothing is read.
    failure = names.error();
    sqlite3_set_authorizer(m_handle, authorize, &m_refusal);
    // A function of the connection's own comes before the built-in one.
    m_clock = std::make_unique<DeskClock>();
    sqlite3_create_function_v2(m_handle, "current_date", 0, SQLITE_UTF8, m_clock.get(), deskDate, nullptr, nullptr,
                               nullptr);
    for (DeskClock::Call& call : m_clock->calls)
        sqlite3_create_function_v2(m_handle, call.function.name, -1, SQLITE_UTF8, &call, deskDateFunction, nullptr,
                                   nullptr, nullptr);
}

SqliteGuard::~SqliteGuard()
{
    if (!m_handle)
        return;
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    sqlite3_create_function_v2(m_handle, "current_date", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const DateFunction& f : kDateFunctions)
        sqlite3_create_function_v2(m_handle, f.name, -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, m_length);
    sqlite3_limit(m_handle, SQLITE_LIMIT_COLUMN, m_columns);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, m_pattern);
    for (const auto& [name, size] : std::as_const(m_caches))
        setCacheSize(m_handle, name, size);
}

// Past its most the statement is interrupted (SQLITE_INTERRUPT), and the
// guard says why.
int SqliteGuard::look(void* guard)
{
    auto* g = static_cast<SqliteGuard*>(guard);
    if (!g->m_pastMemory && sqlite3_memory_used() - g->m_memoryAtStart > kSqliteReadingHardMb * 1024 * 1024)
        g->m_pastMemory = true;
    return g->m_pastMemory ? 1 : 0;
}

Refusal SqliteGuard::refusal() const
{
    if (m_refusal.recursive)
        return refused(Reason::Recursive);
    if (!m_refusal.table.isEmpty())
        return refused(Reason::Table, m_refusal.table);
    if (!m_refusal.function.isEmpty())
        return refused(Reason::Call, m_refusal.function);
    return {};
}

namespace {

// How many UTF-16 units the text of `n` UTF-8 bytes comes to, as it goes to
// the desk: a character past the basic plane takes two, and a byte that
// begins no whole character is counted as a replacement character.
qint64 utf16Units(const unsigned char* text, int n)
{
    qint64 units = 0;
    for (int i = 0; i < n;) {
        const unsigned char lead = text[i];
        const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                         : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        int whole = length;
        for (int k = 1; k < length && whole; ++k)
            if (i + k >= n || (text[i + k] & 0xC0) != 0x80)
                whole = 0;
        units += whole == 4 ? 2 : 1;
        i += whole ? whole : 1;
    }
    return units;
}

}  // namespace

SqliteRead readSqlite(sqlite3* handle, const QString& sql, const QVariantList& params, const QueryLimits& l,
                      RowSink& sink, const QList<bool>* dateMade)
{
    SqliteRead read;
    auto failed = [&] {
        read.error = QString::fromUtf8(sqlite3_errmsg(handle));
        read.valueTooLarge = sqlite3_errcode(handle) == SQLITE_TOOBIG;
        read.outOfMemory = sqlite3_errcode(handle) == SQLITE_NOMEM;
        return read;
    };
    if (!handle) {
        read.error = QStringLiteral("the report data source is not open");
        return read;
    }
    const QByteArray text = sqliteCaseMatches(sqliteTimeCasts(sqliteBracketedSelects(sql))).toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        return failed();
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (!raw)
        return read;
    for (int i = 0; i < params.size(); ++i)
        if (bindValue(raw, i + 1, params.at(i)) != SQLITE_OK)
            return failed();
    const int columns = sqlite3_column_count(raw);
    QSqlRecord shape;
    // How a column's text is read: a table's dates as dates, an
    // expression's (QVariant: no declared type) by its shape.
    QList<QMetaType::Type> dates;
    for (int c = 0; c < columns; ++c) {
        // Named as the program's other readings name it (SQLite's own name
        // without its double quotes, as the Qt driver gives it): a column named
        // by a quoted expression's text is bound by that name in a template.
        shape.append(QSqlField(QString::fromUtf8(sqlite3_column_name(raw, c)).remove(QLatin1Char('"'))));
        const char* type = sqlite3_column_decltype(raw, c);
        const QByteArray declared = QByteArray(type).toUpper();
        const bool made = !dateMade || dateMade->value(c, false);
        dates << (!type                    ? (made ? QMetaType::QVariant : QMetaType::UnknownType)
                  : declared == "DATE"     ? QMetaType::QDate
                  : declared == "DATETIME" ? QMetaType::QDateTime
                                           : QMetaType::UnknownType);
    }
    sink.columns(shape);
    QVarLengthArray<QVariant, 16> values(columns);
    // Each value's type and size as the engine holds it, looked up once.
    QVarLengthArray<int, 16> types(columns), sizes(columns);
    qint64 bytes = 0;
    int count = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (count++ >= l.rows) {
            read.tooMany = true;
            return read;
        }
        for (int c = 0; c < columns; ++c) {
            types[c] = sqlite3_column_type(raw, c);
            const bool text = types[c] == SQLITE_TEXT || types[c] == SQLITE_BLOB;
            sizes[c] = text ? sqlite3_column_bytes(raw, c) : 0;
            bytes += kValueBytes;
            if (types[c] == SQLITE_TEXT)
                bytes += 2 * utf16Units(sqlite3_column_text(raw, c), sizes[c]);
            else if (text)
                bytes += sizes[c];
            if (bytes > l.bytes) {
                read.tooLarge = true;
                return read;
            }
        }
        for (int c = 0; c < columns; ++c) {
            QVariant& value = values[c];
            switch (types[c]) {
            case SQLITE_INTEGER:
                value = qlonglong(sqlite3_column_int64(raw, c));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(raw, c);
                break;
            case SQLITE_BLOB:
                value = QByteArray(static_cast<const char*>(sqlite3_column_blob(raw, c)), sizes[c]);
                break;
            case SQLITE_TEXT:
                value = stored(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, c)), sizes[c]),
                               dates.at(c));
                break;
            default:
                value = QVariant();  // null
            }
        }
        if (!sink.row(values.data())) {
            read.tooLarge = true;
            return read;
        }
    }
    return rc == SQLITE_DONE ? read : failed();
}
}  // namespace Reports
