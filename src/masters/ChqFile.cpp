/*
 * Converts an account's cheque design between its tblBankDetails row and one line of a .chq text
 * file. designLine renders the row field by field through fieldText, and appendLine and
 * readLastLine move lines to and from files. parseLine turns a line back into typed values through
 * fieldValue and DesignLimits, and importLine then writes them. Both directions walk fileColumns,
 * so field n and column n stay paired only while that list follows the table's column order.
 */
#include "masters/ChqFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cfloat>
#include <cmath>

#include "data/BankSettings.h"
#include "data/Db.h"
#include "data/SchemaCatalogue.h"
#include "masters/Accounts.h"
#include "masters/DesignLimits.h"
#include "kit/SafeFile.h"
#include "kit/LiveFiles.h"

namespace ChqFile {
namespace {

const QString kDetails = QStringLiteral("tblBankDetails");

// Columns 2 to 41 of the design table: the fields of a file.
const std::vector<Schema::Column>& fileColumns()
{
    // The list is built once, on the first call, and shared by every later call; the first two
    // columns of the table are dropped.
    static const std::vector<Schema::Column> cols = [] {
        const auto& all = Schema::findTable(kDetails)->columns;
        return std::vector<Schema::Column>(all.begin() + 2, all.end());
    }();
    return cols;
}

bool isWhole(Schema::Type t) { return t == Schema::Type::Int32 || t == Schema::Type::Int16; }
bool isReal(Schema::Type t)
{
    return t == Schema::Type::Single || t == Schema::Type::Double || t == Schema::Type::Number;
}

QString fieldText(const QVariant& v, Schema::Type t)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    // A whole number prints as plain digits. Anything that will not convert falls back to
    // toString, as text columns do.
    if (isWhole(t)) {
        const qlonglong n = v.toLongLong(&ok);
        if (ok)
            return QString::number(n);
    } else if (isReal(t)) {
        const double d = v.toDouble(&ok);
        if (ok) {
            // A single keeps seven significant digits: 12.3 stays "12.3".
            return t == Schema::Type::Single ? QString::number(double(float(d)), 'g', 7)
                                             : QString::number(d, 'g', 15);
        }
    }
    return v.toString();
}

QVariant typedNull(Schema::Type t)
{
    // An empty numeric field becomes a null that still carries a numeric type: Int for whole
    // columns, Double for the rest.
    return isWhole(t) ? QVariant(QMetaType(QMetaType::Int)) : QVariant(QMetaType(QMetaType::Double));
}

// The field as its column's value; invalid QVariant when it does not fit.
QVariant fieldValue(const QString& field, const Schema::Column& c)
{
    // Text is kept untrimmed and only its length is checked; a length of 0 or less sets no limit.
    if (c.type == Schema::Type::Text || c.type == Schema::Type::LongText) {
        if (c.length > 0 && field.size() > c.length)
            return QVariant();
        return field;
    }
    // Numbers are trimmed, so " 12 " reads as 12.
    const QString s = field.trimmed();
    if (s.isEmpty())
        return typedNull(c.type);
    bool ok = false;
    if (isWhole(c.type)) {
        // toInt refuses a decimal such as "12.5", so a whole column needs a whole number.
        const int n = s.toInt(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    const double d = s.toDouble(&ok);
    // Infinity and NaN are refused, as are magnitudes beyond FLT_MAX, such as 1e39, in a single
    // column.
    if (!ok || !std::isfinite(d) || (c.type == Schema::Type::Single && std::fabs(d) > FLT_MAX))
        return QVariant();
    return d;
}

QString decode(const QByteArray& bytes)
{
    // Files are written in UTF-8; older ones in a single-byte code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence sends the whole text to Latin-1, which accepts every byte.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

LineResult designLine(const QSqlDatabase& db, int accKey, int compKey, QString* line, QString* error)
{
    // Joining tblAccount limits the design to the given company, and the lowest bdautokey is the
    // row used.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT d.* FROM tblBankDetails d INNER JOIN tblAccount a ON a.AccAutokey = d.AccAutokey "
                       "WHERE d.AccAutokey = ? AND a.compAutokey = ? ORDER BY d.bdautokey"),
        {accKey, compKey});
    if (!rs.ok()) {
        if (error)
            *error = rs.error();
        return LineResult::Failed;
    }
    if (rs.isEmpty())
        return LineResult::NoDesign;
    // These fill the key and account places, so row value i+2 lands at field i+2.
    QStringList fields{QStringLiteral("0"), QStringLiteral("0")};
    const auto& cols = fileColumns();
    for (size_t i = 0; i < cols.size(); ++i) {
        const QString f = fieldText(rs.value(int(i) + 2), cols[i].type);
        // These characters would split the field or the line when read back, so the design is
        // refused and *line is left unchanged.
        if (f.contains(QLatin1Char(';')) || f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r'))) {
            if (error)
                *error = QStringLiteral("The design's %1 holds a \";\" or a line break, which a design "
                                        "file cannot carry.")
                             .arg(cols[i].name);
            return LineResult::Unwritable;
        }
        fields << f;
    }
    *line = fields.join(QLatin1Char(';'));
    return LineResult::Ok;
}

bool appendLine(const QString& path, const QString& line, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The file is written whole beside the old one and renamed over it, so
    // a failed write leaves the old file as it was, never a partial line.
    // Renamed over a live database, the file would replace the records.
    if (const QString refused = LiveFiles::refusal(path); !refused.isEmpty())
        return fail(refused);
    // The temporary file is opened before the old one is read, so the old content and the new line
    // go into one file.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    qint64 total = 0;
    if (QFileInfo::exists(path)) {
        QFile old;
        if (!SafeFile::openRegular(path, &old, error))
            return false;
        // The old content is copied in 64 KiB chunks. total counts those bytes, so commitWhole can
        // be told the full expected length.
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = old.read(buffer, sizeof buffer);
            if (n < 0)
                return fail(old.errorString());
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                return fail(out.errorString());
            total += n;
        }
    }
    // Lines end in CR LF; lastLine strips the CR again.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (out.write(bytes) != bytes.size())
        return fail(out.errorString());
    return SafeFile::commitWhole(out, total + bytes.size(), error);
}

QString lastLine(const QByteArray& content)
{
    const QStringList lines = decode(content).split(QLatin1Char('\n'));
    // Walks from the end, skipping lines that hold only blanks. For example, "a;b\r\n\r\n" splits
    // into "a;b\r", "\r" and "", and "a;b" is returned. Leading blanks of the chosen line are
    // kept.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->trimmed().isEmpty())
            continue;
        QString l = *it;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        return l;
    }
    return QString();
}

bool readLastLine(const QString& path, QString* line, QString* error)
{
    QFile f;
    if (!SafeFile::openRegular(path, &f, error))
        return false;
    // A design line is a few hundred characters: the file's tail is enough,
    // however large the file that was chosen, and no more is ever read.
    constexpr qint64 kTail = 64 * 1024;
    QByteArray bytes;
    const bool cut = f.size() > kTail;
    if (cut)
        f.seek(f.size() - kTail);
    bytes = f.read(kTail);
    if (cut) {
        // After a cut the tail starts mid-line, so everything up to the first newline is dropped.
        // Cutting there also never splits a UTF-8 sequence, since a newline byte never occurs
        // inside one. A tail with no newline gives an empty line.
        const qsizetype nl = bytes.indexOf('\n');
        bytes = nl < 0 ? QByteArray() : bytes.mid(nl + 1);
    }
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *line = lastLine(bytes);
    return true;
}

bool parseLine(const QString& line, QVariantList* values)
{
    // 41 separators mean exactly 42 fields, and a NUL anywhere refuses the line.
    if (line.count(QLatin1Char(';')) != kFields - 1 || line.contains(QChar(0)))
        return false;
    const QStringList fields = line.split(QLatin1Char(';'));
    const auto& cols = fileColumns();
    QVariantList out;
    for (size_t i = 0; i < cols.size(); ++i) {
        // Fields 0 and 1 are skipped unread.
        const QVariant v = fieldValue(fields.at(int(i) + 2), cols[i]);
        if (!v.isValid() || !DesignLimits::fits(v, cols[i]))
            return false;
        out << v;
    }
    *values = out;
    return true;
}

ImportResult importLine(const QSqlDatabase& db, int accKey, int compKey, const QString& line, QString* error)
{
    QVariantList values;
    // Parsing comes before the transaction, so an invalid line never reaches the database.
    if (!parseLine(line, &values))
        return ImportResult::Invalid;
    Db::Transaction tx(db);
    // The ownership check runs inside the same transaction as the writes.
    if (!Accounts::belongsTo(db, accKey, compKey))
        return ImportResult::NoAccount;
    Db::Row row;
    const auto& cols = fileColumns();
    for (size_t i = 0; i < cols.size(); ++i)
        row.append({cols[i].name, values.at(int(i))});
    // The lowest bdautokey is taken, matching the row designLine exports.
    const int designKey =
        Db::scalar(db, QStringLiteral("SELECT bdautokey FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey"),
                   {accKey}, 0)
            .toInt();
    ImportResult result = ImportResult::Updated;
    if (designKey > 0) {
        if (!Db::update(db, kDetails, designKey, row, error))
            return ImportResult::Failed;
    } else {
        // Only a new row gets the account key; an update leaves the row's account as it is.
        row.prepend({QStringLiteral("AccAutokey"), accKey});
        if (Db::insert(db, kDetails, row, error) <= 0)
            return ImportResult::Failed;
        // The first design brings the account's print settings, unless the
        // account kept a settings row from an earlier design.
        const bool hasSettings =
            Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {accKey}, 0)
                .toInt() > 0;
        QString why;
        // A false result with an empty reason does not count as a failure, so the import still
        // reports Added.
        if (!hasSettings && !BankSettings::copyFromTemplate(db, accKey, &why) && !why.isEmpty()) {
            if (error)
                *error = why;
            return ImportResult::Failed;
        }
        result = ImportResult::Added;
    }
    // Every failure above returns before this point, so nothing is committed unless all writes
    // succeeded.
    if (!tx.commit(error))
        return ImportResult::Failed;
    return result;
}

}  // namespace ChqFile
