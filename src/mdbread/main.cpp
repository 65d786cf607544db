// Reads every user table of an Access file and writes them into a new SQLite
// file. Run as a child process by the older-database reader, under a time and
// memory limit, so a damaged file that makes the parser run away or crash
// cannot take the program with it.
//
// Usage: quillet-mdbread SOURCE.mdb TARGET.sqlite
// Exit 0 when every table was written; any other outcome is a failure.
//
// Numbers and dates are decoded from the stored bytes, not from the library's
// text: its text follows the locale and gets dates before 1900 and in year
// 9999 wrong. Columns are declared INTEGER, REAL, DATETIME, TEXT or BLOB so
// the reader can give each value its type back.

#include <glib.h>  // before the library header, which includes it inside extern "C"
#include <mdbtools.h>
#include <sqlite3.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string quoteIdent(const char* name)
{
    std::string q = "\"";
    for (const char* p = name; *p; ++p) {
        if (*p == '"')
            q += '"';
        q += *p;
    }
    return q + "\"";
}

const char* declaredType(int t)
{
    switch (t) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return "INTEGER";
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return "REAL";
    case MDB_DATETIME:
        return "DATETIME";
    case MDB_BINARY:
    case MDB_OLE:
        return "BLOB";
    default:
        return "TEXT";
    }
}

int64_t le64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return int64_t(v);
}

// Days from 1970-01-01 to the civil date y-m-d (proleptic Gregorian).
void civilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yy + (*m <= 2);
}

// A stored date: whole days since 1899-12-30, the fraction (of its absolute
// value) the time of day.
bool dateText(double v, char* out, size_t n)
{
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
        return false;
    const double whole = std::trunc(v);
    long secs = std::lround(std::fabs(v - whole) * 86400.0);
    int64_t days = int64_t(whole);
    if (secs >= 86400) {
        secs -= 86400;
        days += v < 0 ? -1 : 1;
    }
    int64_t y;
    unsigned m, d;
    civilFromDays(days - 25569, &y, &m, &d);
    std::snprintf(out, n, "%04lld-%02u-%02uT%02ld:%02ld:%02ld", (long long)y, m, d, secs / 3600,
                  (secs / 60) % 60, secs % 60);
    return true;
}

struct Col {
    MdbColumn* col;
    std::vector<char> text;
    int len = 0;
};

bool bindValue(sqlite3_stmt* st, int i, MdbHandle* mdb, Col& c)
{
    MdbColumn* col = c.col;
    const int t = col->col_type;
    const int len = col->cur_value_len;
    const unsigned char* p = mdb->pg_buf + col->cur_value_start;
    if (t == MDB_BOOL)
        return sqlite3_bind_int(st, i, (c.text[0] == '1' || c.text[0] == 't' || c.text[0] == 'T')) == SQLITE_OK;
    if (t == MDB_TEXT || t == MDB_MEMO || t == MDB_REPID || t == MDB_NUMERIC) {
        if (len == 0 && c.len == 0)
            return sqlite3_bind_null(st, i) == SQLITE_OK;
        if (t == MDB_NUMERIC) {
            char* end = nullptr;
            const double d = std::strtod(c.text.data(), &end);  // "C" locale is set in main
            return (end && *end == 0 ? sqlite3_bind_double(st, i, d) : sqlite3_bind_null(st, i)) == SQLITE_OK;
        }
        return sqlite3_bind_text(st, i, c.text.data(), c.len, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    if (len == 0 || col->cur_value_start < 0 || col->cur_value_start + len > int(MDB_PGSIZE))
        return sqlite3_bind_null(st, i) == SQLITE_OK;
    switch (t) {
    case MDB_BYTE:
        return sqlite3_bind_int(st, i, p[0]) == SQLITE_OK;
    case MDB_INT:
        return len >= 2 && sqlite3_bind_int(st, i, int16_t(p[0] | (p[1] << 8))) == SQLITE_OK;
    case MDB_LONGINT:
        return len >= 4 && sqlite3_bind_int64(st, i, int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) |
                                                            (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24))) ==
                               SQLITE_OK;
    case MDB_MONEY:
        return len >= 8 && sqlite3_bind_double(st, i, double(le64(p)) / 10000.0) == SQLITE_OK;
    case MDB_FLOAT:
        return len >= 4 && sqlite3_bind_double(st, i, mdb_get_single(mdb->pg_buf, col->cur_value_start)) == SQLITE_OK;
    case MDB_DOUBLE:
        return len >= 8 && sqlite3_bind_double(st, i, mdb_get_double(mdb->pg_buf, col->cur_value_start)) == SQLITE_OK;
    case MDB_DATETIME: {
        char buf[40];
        if (len >= 8 && dateText(mdb_get_double(mdb->pg_buf, col->cur_value_start), buf, sizeof buf))
            return sqlite3_bind_text(st, i, buf, -1, SQLITE_TRANSIENT) == SQLITE_OK;
        return sqlite3_bind_null(st, i) == SQLITE_OK;
    }
    default:  // pictures and other binary values are not needed
        return sqlite3_bind_null(st, i) == SQLITE_OK;
    }
}

bool copyTable(MdbHandle* mdb, MdbCatalogEntry* entry, sqlite3* out)
{
    MdbTableDef* table = mdb_read_table(entry);
    if (!table)
        return false;
    mdb_read_columns(table);
    std::vector<Col> cols(table->num_cols);
    std::string create = "CREATE TABLE " + quoteIdent(entry->object_name) + " (";
    std::string insert = "INSERT INTO " + quoteIdent(entry->object_name) + " VALUES (";
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        cols[i].col = col;
        cols[i].text.assign(mdb->bind_size + 1, 0);
        mdb_bind_column(table, int(i) + 1, cols[i].text.data(), &cols[i].len);
        create += (i ? ", " : "") + quoteIdent(col->name) + " " + declaredType(col->col_type);
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    bool ok = sqlite3_exec(out, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(out, insert.c_str(), -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        mdb_rewind_table(table);
        while (ok && mdb_fetch_row(table)) {
            for (unsigned i = 0; ok && i < table->num_cols; ++i)
                ok = bindValue(st, int(i) + 1, mdb, cols[i]);
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
    sqlite3_finalize(st);
    mdb_free_tabledef(table);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::setlocale(LC_ALL, "C");
    MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return 3;
    mdb->boolean_false_value = "0";
    mdb->boolean_true_value = "1";
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return 4;
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(argv[2], &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return 5;
    bool ok = sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (unsigned i = 0; ok && i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        ok = copyTable(mdb, entry, out);
    }
    ok = ok && sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = sqlite3_close(out) == SQLITE_OK && ok;
    mdb_close(mdb);
    return ok ? 0 : 6;
}
