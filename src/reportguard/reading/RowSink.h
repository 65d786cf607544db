#pragma once
// Where a reading's rows go as they are stepped: kept in a list in the
// process that reads, or handed on at once (the report reader writes them to
// the desk while it steps the next ones).

#include <QList>
#include <QSqlRecord>
#include <QVariant>

namespace Reports {

class RowSink {
public:
    virtual ~RowSink() = default;
    // The columns, once before any row: each one's name, and on the server
    // its type and scale (a report prints a number of fixed scale with its
    // decimals).
    virtual void columns(const QSqlRecord& shape) = 0;
    // One row's values in the columns' order. False when the sink can take
    // no more: the reading ends as one past its bytes.
    virtual bool row(const QVariant* values) = 0;
};

// The rows as records of the columns.
class RowList : public RowSink {
public:
    explicit RowList(QList<QSqlRecord>* rows) : rows_(rows) {}
    void columns(const QSqlRecord& shape) override { shape_ = shape; }
    bool row(const QVariant* values) override
    {
        QSqlRecord record = shape_;
        for (int c = 0; c < shape_.count(); ++c)
            record.setValue(c, values[c]);
        rows_->append(record);
        return true;
    }

private:
    QList<QSqlRecord>* rows_;
    QSqlRecord shape_;
};

}  // namespace Reports
