/*
 * Turns sheet descriptions into JSON and hands them to the xlsx_fixture program beside the test
 * binary, which writes the workbook. Each function returns true only when that program started,
 * read the JSON and exited normally with code 0. write maps each cell's QVariant type to a type
 * tag. writeBuiltInDate sends its one cell straight to run, and writeNames builds its fixed book
 * through write.
 */
#include "XlsxFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace XlsxFixture {
namespace {
bool run(const QJsonObject& book)
{
    QProcess writer;
    writer.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xlsx_fixture")), {});
    if (!writer.waitForStarted())
        return false;
    writer.write(QJsonDocument(book).toJson());
    // The writer reads its standard input to the end before it writes anything, so without closing
    // the channel it never finishes.
    writer.closeWriteChannel();
    return writer.waitForFinished() && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}
}  // namespace

bool write(const QString& path, const QList<Sheet>& sheets, bool inlineStrings)
{
    QJsonArray sheetList;
    for (const Sheet& s : sheets) {
        QJsonArray cells;
        for (const Cell& c : s.cells) {
            QJsonObject o{{"r", c.row}, {"c", c.col}};
            // Int and Double both go as a JSON number under "n"; any type not listed, QString
            // included, falls to the default and is sent as text.
            switch (c.value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Int:
                o.insert("t", "n");
                o.insert("v", c.value.toDouble());
                break;
            case QMetaType::Bool:
                o.insert("t", "b");
                o.insert("v", c.value.toBool());
                break;
            case QMetaType::QDate:
                o.insert("t", "d");
                o.insert("v", c.value.toDate().toString(Qt::ISODate));
                break;
            case QMetaType::QVariantMap: {  // a formula and its cached value
                const QVariantMap m = c.value.toMap();
                const QVariant cached = m.value("v");
                // The tag follows the cached value: a cached text gives "fs", anything else "f"
                // with its number.
                o.insert("t", cached.typeId() == QMetaType::QString ? "fs" : "f");
                o.insert("f", m.value("f").toString());
                o.insert("v", QJsonValue::fromVariant(cached));
                break;
            }
            case QMetaType::QStringList:
                o.insert("t", "r");
                o.insert("v", QJsonArray::fromStringList(c.value.toStringList()));
                break;
            default:
                o.insert("t", "s");
                o.insert("v", c.value.toString());
            }
            cells.append(o);
        }
        sheetList.append(QJsonObject{{"name", s.name}, {"cells", cells}});
    }
    return run(QJsonObject{{"path", path}, {"inline", inlineStrings}, {"sheets", sheetList}});
}

bool writeBuiltInDate(const QString& path, const QDate& date)
{
    // The "D" tag makes the writer use built-in format 14 instead of dd/mm/yyyy; with no "inline"
    // key, strings go to the shared table.
    const QJsonObject cell{{"r", 0}, {"c", 0}, {"t", "D"}, {"v", date.toString(Qt::ISODate)}};
    return run(QJsonObject{{"path", path},
                           {"sheets", QJsonArray{QJsonObject{{"name", "Dates"}, {"cells", QJsonArray{cell}}}}}});
}

bool writeNames(const QString& path)
{
    // No cell is given at row 1, column 0, so A2 stays empty.
    return write(path, {{QStringLiteral("Names"),
                         {{0, 0, QStringLiteral("Alpha Ltd")},
                          {0, 1, QStringLiteral("later column")},
                          {1, 1, QStringLiteral("only B")},
                          {2, 0, 1500.0},
                          {3, 0, QDate(2024, 3, 5)},
                          {4, 0, QStringLiteral("O'Brien & Sons")},
                          {5, 0, 1234.5}}},
                        {QStringLiteral("Other Sheet"), {{0, 0, QStringLiteral("Elsewhere")}}}});
}

}  // namespace XlsxFixture
