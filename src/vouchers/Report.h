#pragma once
// Voucher report templates: a declarative file of our own (docs/report-templates.md)
// holding the page, an ordered parameter list, one parameterised SELECT and
// three sections of named controls placed in twips. A template carries no
// script; its query runs on the read-only report connection ("checkODBC")
// with every value bound. Pages are drawn by one QPainter routine in twips,
// for the viewer and the printer alike.

#include <QColor>
#include <QImage>
#include <QLine>
#include <QList>
#include <QRect>
#include <QSize>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "vouchers/ReadingWait.h"
#include "vouchers/ReportRefusalText.h"

class QPainter;
class QPrinter;

namespace Reports {

// The largest template file read, and the largest picture it may name.
constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

struct Control {
    enum class Kind { Text, Field, Picture, Line, Box };
    Kind kind = Kind::Text;
    QString name;
    QRect rect;        // twips, from the section's top-left corner
    QLine line;        // lines only
    QString text;      // Text: the caption; a value set from code replaces a field's value
    bool textSet = false;
    QString column;    // Field: a column of the query's row ...
    QString parameter; // ... or a parameter's value
    QString format;    // Field: a number pattern ("0.00", "00000", "#,##0.{account}") or a date pattern ("dd-MM-yyyy")
    QString font = QStringLiteral("Arial");
    double size = 9.75;  // points
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
    bool visible = true;
    bool stretch = true;   // pictures: scaled to the box, else at their own size
    bool rounded = false;  // boxes
    int penWidth = 15;     // lines and boxes, twips
    QColor colour = Qt::black;
    QColor fill;           // boxes: invalid = not filled
    QImage picture;
};

struct Section {
    QString name;  // "PageHeader", "Detail", "ReportFooter"
    int height = 0;
    QList<Control> controls;
};

struct Parameter {
    enum class Type { Integer, Number, Text, Date };
    QString name;
    Type type = Type::Text;
    bool takesValue = true;  // false: keeps its default and lets a caller's value pass
    QVariant value;          // the default until a value is given
};

// One page of the laid-out report: the bands in drawing order.
struct Band {
    int section = 0;  // index into sections
    int row = -1;     // Detail: the row; other sections: the first row (or none)
    int top = 0;      // twips from the paper's top
};
using PageBands = QList<Band>;

class Report {
public:
    // Reads a template. A file that is missing, unreadable, larger than
    // kMaxTemplateBytes or not in our format gives false with a reason that
    // names the file; the report is then unusable.
    bool load(const QString& path, QString* error);
    QString path() const { return m_path; }

    QSize pageSize() const { return m_page; }  // twips
    QMargins margins() const { return m_margins; }
    const QList<Section>& sections() const { return m_sections; }
    const QList<Parameter>& parameters() const { return m_params; }
    QString query() const { return m_query; }

    // A named control of a section (nullptr when none): its text, picture
    // or visibility may be set from code before the report is run.
    Control* control(const QString& section, const QString& name);
    bool setText(const QString& section, const QString& name, const QString& text);
    bool setVisible(const QString& section, const QString& name, bool visible);
    // A picture from a path a window holds: an empty path clears the picture,
    // a file that loads as a picture replaces it, anything else ("None", a
    // missing file) keeps the template's own.
    bool setPictureFromPath(const QString& section, const QString& name, const QString& path);

    // A parameter by name; false when the template has none of that name or
    // the value does not suit its type.
    bool setParameter(const QString& name, const QVariant& value, QString* error = nullptr);
    // Values by position: the n-th parameter that takes a value gets value n,
    // one that keeps its default lets value n pass; extra values are left
    // over. False when the values run out before a value-taking parameter.
    bool setParameters(const QVariantList& values, QString* error);

    // The decimals of the voucher's account (2, or 3 for the divisor "1000"):
    // a number pattern whose fraction is "{account}" shows that many.
    void setAmountDecimals(int decimals) { m_amountDecimals = decimals; }
    int amountDecimals() const { return m_amountDecimals; }

    // Runs the query on the report connection with the parameters bound and
    // lays the rows out in pages. False with the database's reason.
    bool run(QString* error);
    int rowCount() const { return int(m_rows.size()); }
    int pageCount() const { return int(m_pages.size()); }
    const QList<PageBands>& pages() const { return m_pages; }

    // Draws one page on a painter whose unit is a twip, from the paper's
    // top-left corner.
    void drawPage(QPainter& painter, int page) const;
    // Prints every page on the printer, set to the template's page size,
    // full page. False with a reason when the printer fails.
    bool print(QPrinter& printer, QString* error) const;
    // Draws every page on a painter begun on the printer, a new page
    // between pages.
    void paintPages(QPainter& painter, QPrinter& printer) const;
    // Sets a printer up for the template's page (size, full page, no margins).
    void setUpPrinter(QPrinter& printer) const;

    // The text a control shows in a band of a row (-1: no row).
    QString textOf(const Control& c, int row) const;

private:
    void layOut();
    int sectionIndex(const QString& name) const;

    QString m_path;
    QSize m_page{11906, 16838};
    QMargins m_margins{720, 720, 720, 720};
    QList<Section> m_sections;
    QList<Parameter> m_params;
    QString m_query;
    QList<QSqlRecord> m_rows;
    QList<PageBands> m_pages;
    int m_amountDecimals = 2;
};

// A file name taken from data or a template: a bare name, no folder part.
bool isBareFileName(const QString& name);

}  // namespace Reports
