#pragma once
// The program's counts that find a write's rows, by name, for a commit whose
// answer was lost to be believed stored only with its rows in the register
// (UnsureWrite). Each count stands beside the statements that write those
// rows; a kept write saves only the count's name, so nothing read back from
// a file is ever run: a name the program has no count of runs nothing.

#include <QString>
#include <optional>

namespace Db {

struct RowCount {
    QString name;
    // SELECT COUNT(*) of the rows, its parameters bound: the stored key when
    // keyed, then Written::proofValues.
    QString statement;
    // The first parameter is the stored key (a batch's key is its rows, so
    // its count takes none).
    bool keyed = true;
    // The write removed the rows counted: none left is stored.
    bool gone = false;
};

// A count known by its name from the program's start. A writer defines one
// at namespace scope beside its statements and fills Written::proof with
// name(): a program that has the writer has its count.
class KnownCount {
public:
    explicit KnownCount(const RowCount& count);
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// The count of that name; none for any other name.
std::optional<RowCount> rowCountNamed(const QString& name);
// Its statement; empty for any other name.
QString proofStatement(const QString& name);

// A name column as the register compares names (trimmed, case-folded, a
// blank one alike whether stored as NULL or as ''), against a parameter.
QString sameNameSql(const QString& column);
// A voucher's lines by their cheque (key: the cheque's key in the outer
// statement): how many, and their sum, against two parameters.
QString voucherLinesSql(const QString& lines, const QString& cheque, const QString& key);

}  // namespace Db
