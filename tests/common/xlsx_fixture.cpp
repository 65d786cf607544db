// Writes one ".xlsx" workbook described by JSON on standard input. A program
// of its own: libxlsxwriter and QuaZip both export minizip's functions, so
// they cannot share one process.
//   {"path": "...", "inline": false,
//    "sheets": [{"name": "...", "cells": [{"r": 0, "c": 0, "t": "s|n|b|d", "v": ...}]}]}
// A "d" value is "yyyy-MM-dd", written as a date serial under "dd/mm/yyyy";
// a "D" value the same under the built-in date format 14. An "f" cell is a
// formula ("f": "=A1*2") with its cached number "v", an "fs" cell the same
// with a cached text; an "r" value is a list of texts written as rich runs
// (every other one bold).

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <xlsxwriter.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QJsonObject book = QJsonDocument::fromJson(in.readAll()).object();
    lxw_workbook_options options = {};
    options.constant_memory = book.value("inline").toBool() ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(book.value("path").toString()).constData(), &options);
    if (!wb)
        return 3;
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* builtInDate = workbook_add_format(wb);
    format_set_num_format_index(builtInDate, 14);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (const QJsonValue& s : book.value("sheets").toArray()) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.toObject().value("name").toString().toUtf8().constData());
        for (const QJsonValue& cv : s.toObject().value("cells").toArray()) {
            const QJsonObject c = cv.toObject();
            const auto row = lxw_row_t(c.value("r").toInt());
            const auto col = lxw_col_t(c.value("c").toInt());
            const QString type = c.value("t").toString();
            const QJsonValue v = c.value("v");
            if (type == "f") {
                worksheet_write_formula_num(ws, row, col, c.value("f").toString().toUtf8().constData(), nullptr,
                                            v.toDouble());
            } else if (type == "fs") {
                worksheet_write_formula_str(ws, row, col, c.value("f").toString().toUtf8().constData(), nullptr,
                                            v.toString().toUtf8().constData());
            } else if (type == "r") {
                const QJsonArray runs = v.toArray();
                QList<QByteArray> texts;
                QList<lxw_rich_string_tuple> tuples;
                for (const QJsonValue& run : runs)
                    texts << run.toString().toUtf8();
                for (int i = 0; i < texts.size(); ++i)
                    tuples.append({i % 2 ? bold : nullptr, const_cast<char*>(texts[i].constData())});
                QList<lxw_rich_string_tuple*> list;
                for (auto& t : tuples)
                    list << &t;
                list << nullptr;
                worksheet_write_rich_string(ws, row, col, list.data(), nullptr);
            } else if (type == "n") {
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            } else if (type == "b") {
                worksheet_write_boolean(ws, row, col, v.toBool(), nullptr);
            } else if (type == "d" || type == "D") {
                const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, type == "d" ? dateFormat : builtInDate);
            } else {
                worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
