#include "workbook/eXportGrid.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QUrl>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <sys/stat.h>
#include <vector>

#include "workbook/XlsxLib.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"
#include "kit/LangText.h"

namespace eXportGrid {
namespace {

// Failures of our own, beside libxlsxwriter's error numbers.
enum OwnError {
    NoLibrary = 1101,
    NothingVisible = 1102,
    CannotCreate = 1103,
    CannotSave = 1104,
};

constexpr int kMaxColumns = 255;

QString& documentsFolder()
{
    static QString folder;
    return folder;
}

std::function<bool(const QString&)>& opener()
{
    static std::function<bool(const QString&)> open;
    return open;
}

QString message(const char* key, const char* english)
{
    return LangText::message(QStringLiteral("eXportGrid"), QString::fromLatin1(key), QString::fromUtf8(english))
        .replace(QLatin1String("\\r"), QLatin1String("\r"));
}

void preparationFailure(long number, const QString& description)
{
    MsgBox(message("lblPrepare", "Error: %1 on line: 0\nDescription: %2\nFirst open Excel and try again ")
               .arg(QString::number(number), description),
           QMessageBox::Ok, QMessageBox::Critical);
}

void writerFailure(long number, const QString& description)
{
    MsgBox(message("lblWriter", "Error: %1 on line: 0\nDescription: %2\nin procedure Sheet2Excel of Form modFlexExcel")
               .arg(QString::number(number), description),
           QMessageBox::Ok, QMessageBox::Critical);
}

// Only a text in the grid's own date pattern "dd-MM-yyyy" that names a real
// day is a date; "3/4" or "May 2025" stay as typed.
std::optional<QDate> gridDate(QStringView t)
{
    if (t.size() != 10 || t[2] != u'-' || t[5] != u'-')
        return std::nullopt;
    int v[8];
    const int at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) {
        const char16_t ch = t[at[i]].unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        v[i] = ch - u'0';
    }
    const QDate d(v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7], v[2] * 10 + v[3], v[0] * 10 + v[1]);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// A spreadsheet reads "_xHHHH_" in a text as the character HHHH (the form
// control characters are written in); one typed as such keeps its "_".
QString literal(const QString& text)
{
    if (!text.contains(u"_x"))
        return text;
    static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    return QString(text).replace(escape, QStringLiteral("_x005F_"));
}

// Equal texts, sharing their data or not.
bool same(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// libxlsxwriter takes 0xRRGGBB and reads 0 as "no colour".
lxw_color_t lxwColour(quint32 bgr)
{
    const quint32 rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return rgb == 0 ? LXW_COLOR_BLACK : rgb;
}

constexpr quint32 kNone = 0xFFFFFFFFu;

struct FormatKey {
    quint32 fill = kNone;
    quint32 font = kNone;
    QString name;
    double size = 0;
    bool bold = false;
    bool date = false;
    bool vcenter = false;
    bool operator==(const FormatKey& o) const
    {
        return fill == o.fill && font == o.font && size == o.size && bold == o.bold && date == o.date
            && vcenter == o.vcenter && same(name, o.name);
    }
};

size_t qHash(const FormatKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.fill, k.font, k.name, k.size, k.bold, k.date, k.vcenter);
}

// Each distinct format is made once.
class Formats {
public:
    Formats(const XlsxLib::Api& x, lxw_workbook* wb) : m_x(x), m_wb(wb) {}
    lxw_format* get(const FormatKey& key)
    {
        if (auto it = m_made.constFind(key); it != m_made.cend())
            return it.value();
        lxw_format* f = m_x.workbook_add_format(m_wb);
        if (!key.name.isEmpty())
            m_x.format_set_font_name(f, key.name.toUtf8().constData());
        if (key.size > 0)
            m_x.format_set_font_size(f, key.size);
        if (key.bold)
            m_x.format_set_bold(f);
        if (key.font != kNone)
            m_x.format_set_font_color(f, lxwColour(key.font));
        if (key.fill != kNone) {
            m_x.format_set_pattern(f, LXW_PATTERN_SOLID);
            m_x.format_set_bg_color(f, lxwColour(key.fill));
        }
        if (key.date)
            m_x.format_set_num_format(f, "dd-mm-yyyy");
        if (key.vcenter)
            m_x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        m_made.insert(key, f);
        return f;
    }

private:
    const XlsxLib::Api& m_x;
    lxw_workbook* m_wb;
    QHash<FormatKey, lxw_format*> m_made;
};

// Column widths measured as the spreadsheet's own fitting would: the widest
// text of the column in its cell's font, at 96 dots per inch. A text is
// measured as the sum of its characters' advances (kept per font), which is
// what shaping gives for these scripts short of kerning; the widest text of
// each column is measured whole at the end. Texts with characters from
// U+0300 up (combining marks, scripts that join) are measured whole.
class Fitter {
public:
    explicit Fitter(int columns) : m_device(1, 1, QImage::Format_ARGB32), m_cols(columns)
    {
        m_device.setDotsPerMeterX(3780);
        m_device.setDotsPerMeterY(3780);
    }

    void add(int col, const CellFont& font, const QString& text)
    {
        if (text.isEmpty())
            return;
        Face& face = faceOf(font);
        double w = 0;
        for (const QChar ch : text) {
            const ushort u = ch.unicode();
            if (u >= face.advances.size()) {
                w = face.metrics.horizontalAdvance(text);
                break;
            }
            float& a = face.advances[u];
            if (a < 0)
                a = float(face.metrics.horizontalAdvance(ch));
            w += a;
        }
        Col& c = m_cols[col];
        if (w > c.width) {
            c.width = w;
            c.text = text;
            c.face = &face;
        }
    }

    // Pixels for the column, 0 when it holds no text.
    int pixels(int col) const
    {
        const Col& c = m_cols[col];
        if (!c.face)
            return 0;
        const double w = std::max(c.width, c.face->metrics.horizontalAdvance(c.text));
        // The cell's margins and grid line, as the spreadsheet adds them; at
        // most the widest column it allows (255 characters).
        return std::min(int(std::ceil(w)) + 7, 1790);
    }

private:
    struct Face {
        explicit Face(const QFont& font, QPaintDevice* device) : metrics(font, device) { advances.fill(-1); }
        QFontMetricsF metrics;
        std::array<float, 0x300> advances;
    };
    struct Col {
        double width = 0;
        QString text;
        const Face* face = nullptr;
    };

    Face& faceOf(const CellFont& f)
    {
        if (m_last && same(m_lastFont.name, f.name) && m_lastFont.size == f.size && m_lastFont.bold == f.bold)
            return *m_last;
        const QString key = f.name + QChar(0x1F) + QString::number(f.size) + (f.bold ? QLatin1String("b") : QLatin1String(""));
        auto& face = m_faces[key];
        if (!face) {
            QFont font(f.name);
            font.setPointSizeF(f.size > 0 ? f.size : 11);
            font.setBold(f.bold);
            face = std::make_unique<Face>(font, &m_device);
        }
        m_last = face.get();
        m_lastFont = f;
        return *face;
    }

    QImage m_device;
    std::vector<Col> m_cols;
    std::unordered_map<QString, std::unique_ptr<Face>> m_faces;
    Face* m_last = nullptr;
    CellFont m_lastFont;
};

// A text as UTF-8 with its end, in one buffer kept from cell to cell.
class Utf8 {
public:
    const char* of(const QString& text)
    {
        m_buffer.resize(text.size() * 3 + 1);
        char* end = m_encoder.appendToBuffer(m_buffer.data(), text);
        *end = 0;
        return m_buffer.constData();
    }

private:
    // Stateless: half a surrogate pair at the end of one text must not carry
    // over into the next.
    QStringEncoder m_encoder {QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_buffer;
};

// A merged area in sheet places (from 0).
struct Range {
    int r1, c1, r2, c2;
    bool vcenter;
};

quint64 place(int r, int c)
{
    return (quint64(quint32(r)) << 32) | quint32(c);
}

// A run of equal neighbours is one range: overlapping ranges would damage the
// file, and one area is what merging pair by pair gives.
struct Merges {
    QHash<int, QList<Range>> startingAt;  // by first sheet row
    QSet<quint64> inside;                 // every cell of a range
    QSet<quint64> covered;                // every cell but the first
    QSet<quint64> centred;

    void add(const Range& r)
    {
        startingAt[r.r1].append(r);
        for (int i = r.r1; i <= r.r2; ++i)
            for (int j = r.c1; j <= r.c2; ++j) {
                inside.insert(place(i, j));
                if (i != r.r1 || j != r.c1)
                    covered.insert(place(i, j));
                if (r.vcenter)
                    centred.insert(place(i, j));
            }
    }
};

// Runs of equal shown neighbours along one line of n places from first: each
// run (first and last place) goes to add.
void findRuns(int first, int n, const std::vector<int>& sheet, const std::function<QString(int)>& text,
              const std::function<void(int, int)>& add)
{
    for (int i = first; i < n - 1;) {
        int e = i;
        if (sheet[size_t(i)] >= 0) {
            const QString t = text(i);
            while (e + 1 < n && sheet[size_t(e + 1)] >= 0 && text(e + 1) == t)
                ++e;
        }
        if (e > i)
            add(i, e);
        i = e + 1;
    }
}

Merges findMerges(const Grid& g, const std::vector<int>& sheetRow, const std::vector<int>& sheetCol)
{
    Merges m;
    const int rows = g.rows(), cols = g.cols();
    // Header rows: runs along the non-fixed columns.
    for (int r = 0; r < std::min(g.fixedRows(), rows); ++r) {
        if (sheetRow[size_t(r)] < 0 || !g.mergeRow(r))
            continue;
        const int sr = sheetRow[size_t(r)];
        findRuns(g.fixedCols(), cols, sheetCol, [&](int c) { return g.textMatrix(r, c); },
                 [&](int c1, int c2) { m.add({sr, sheetCol[size_t(c1)], sr, sheetCol[size_t(c2)], false}); });
    }
    // Fixed columns: runs down the non-fixed rows, centred vertically.
    for (int c = 0; c < std::min(g.fixedCols(), cols); ++c) {
        if (sheetCol[size_t(c)] < 0 || !g.mergeCol(c))
            continue;
        const int sc = sheetCol[size_t(c)];
        findRuns(g.fixedRows(), rows, sheetRow, [&](int r) { return g.textMatrix(r, c); },
                 [&](int r1, int r2) { m.add({sheetRow[size_t(r1)], sc, sheetRow[size_t(r2)], sc, true}); });
    }
    return m;
}

// Visible places: grid index to sheet index, -1 for hidden; the count.
int visiblePlaces(int n, const std::function<int(int)>& size, std::vector<int>* sheet)
{
    sheet->assign(size_t(std::max(n, 0)), -1);
    int shown = 0;
    for (int i = 0; i < n; ++i)
        if (size(i) != 0)
            (*sheet)[size_t(i)] = shown++;
    return shown;
}

QString uniquePath(const QString& folder, const QString& base, int n)
{
    return QDir(folder).filePath(n == 1 ? base + QStringLiteral(".xlsx")
                                        : QStringLiteral("%1 (%2).xlsx").arg(base).arg(n));
}

}  // namespace

bool Sheet2Excel(lxw_workbook* wb, const Grid& g, const QString& sheetName, bool formatted, bool autofit)
{
    QString why;
    const XlsxLib::Api* x = XlsxLib::api(&why);
    if (!x) {
        writerFailure(NoLibrary, why);
        return false;
    }
    // Let a pending repaint through; no clicks, so no second export starts
    // while this one reads the grid.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // A name that cannot be used leaves the default one.
    const QByteArray name = cleanSheetName(sheetName).toUtf8();
    lxw_worksheet* ws = nullptr;
    if (!name.isEmpty() && x->workbook_validate_sheet_name(wb, name.constData()) == LXW_NO_ERROR)
        ws = x->workbook_add_worksheet(wb, name.constData());
    if (!ws)
        ws = x->workbook_add_worksheet(wb, nullptr);
    if (!ws) {
        writerFailure(LXW_ERROR_MEMORY_MALLOC_FAILED, XlsxLib::errorText(*x, LXW_ERROR_MEMORY_MALLOC_FAILED));
        return false;
    }

    const int rows = g.rows(), cols = g.cols();
    std::vector<int> sheetRow, sheetCol;
    const int shownRows = visiblePlaces(rows, [&](int r) { return g.rowHeight(r); }, &sheetRow);
    const int shownCols = visiblePlaces(cols, [&](int c) { return g.colWidth(c); }, &sheetCol);
    if (shownCols > kMaxColumns) {
        MsgBox(message("lblColumns", "Sheet2Excel: %1 columns specified.\r\nThe maximum number of colums Excel can handle is 255")
                   .arg(shownCols),
               QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    if (shownRows == 0 || shownCols == 0) {
        writerFailure(NothingVisible, message("lblNothing", "The grid has no visible row or column."));
        return false;
    }

    const Merges merges = formatted ? findMerges(g, sheetRow, sheetCol) : Merges();
    Formats formats(*x, wb);
    FormatKey plainDate;
    plainDate.date = true;
    const QPalette palette = g.palette();
    const quint32 back = g.backColor();
    const quint32 fixedFill = translateColor(g.backColorFixed(), palette);
    // Without formatting only the fixed columns are fitted, in the sheet's
    // default font.
    const int fixedCols = std::min(g.fixedCols(), cols), fixedRows = g.fixedRows();
    const CellFont sheetFont {QStringLiteral("Calibri"), 11, false};
    std::unique_ptr<Fitter> fitter = autofit ? std::make_unique<Fitter>(shownCols) : nullptr;
    std::vector<std::pair<FormatKey, lxw_format*>> lastFormat(size_t(shownCols), {FormatKey(), nullptr});

    Utf8 utf8;
    auto fail = [&](lxw_error e) {
        writerFailure(e, XlsxLib::errorText(*x, e));
        return false;
    };
    for (int r = 0; r < rows; ++r) {
        const int sr = sheetRow[size_t(r)];
        if (sr < 0)
            continue;
        // A range is recorded while its first row is the current one; the
        // cells themselves are written below with their formats.
        if (formatted) {
            for (const Range& m : merges.startingAt.value(sr))
                if (lxw_error e = x->worksheet_merge_range(ws, lxw_row_t(m.r1), lxw_col_t(m.c1), lxw_row_t(m.r2),
                                                           lxw_col_t(m.c2), "", nullptr))
                    return fail(e);
        }
        for (int c = 0; c < cols; ++c) {
            const int sc = sheetCol[size_t(c)];
            if (sc < 0)
                continue;
            const QString text = g.textMatrix(r, c);
            // Numbers stay text, as the grid shows them; so does every text
            // that is not a date in the grid's pattern.
            std::optional<QDate> date = gridDate(text);
            if (date && isNumber(text))
                date.reset();
            const quint64 at = place(sr, sc);
            lxw_format* format = date ? formats.get(plainDate) : nullptr;
            CellFont font;
            if (formatted) {
                font = g.cellFont(r, c);
                FormatKey key;
                key.name = font.name;
                key.size = font.size;
                key.bold = font.bold;
                key.date = date.has_value();
                if (r < fixedRows || c < fixedCols) {
                    key.fill = fixedFill;
                } else if (const quint32 cb = g.cellBackColor(r, c); cb != 0 && cb != back) {
                    key.fill = translateColor(cb, palette);
                }
                if (const quint32 cf = g.cellForeColor(r, c); cf != 0)
                    key.font = translateColor(cf, palette);
                key.vcenter = !merges.centred.isEmpty() && merges.centred.contains(at);
                auto& last = lastFormat[size_t(sc)];
                if (!last.second || !(last.first == key))
                    last = {key, formats.get(key)};
                format = last.second;
            }
            if (fitter && (formatted || c < fixedCols) && !(formatted && merges.inside.contains(at)))
                fitter->add(sc, formatted ? font : sheetFont, text);
            lxw_error e;
            if (!merges.covered.isEmpty() && merges.covered.contains(at)) {
                e = x->worksheet_write_blank(ws, lxw_row_t(sr), lxw_col_t(sc), format);
            } else if (date) {
                lxw_datetime dt {date->year(), date->month(), date->day(), 0, 0, 0};
                e = x->worksheet_write_datetime(ws, lxw_row_t(sr), lxw_col_t(sc), &dt, format);
            } else {
                e = x->worksheet_write_string(ws, lxw_row_t(sr), lxw_col_t(sc), utf8.of(literal(text)), format);
            }
            if (e)
                return fail(e);
        }
    }
    if (fitter) {
        for (int sc = 0; sc < shownCols; ++sc)
            if (const int px = fitter->pixels(sc); px > 0)
                if (lxw_error e = x->worksheet_set_column_pixels(ws, lxw_col_t(sc), lxw_col_t(sc), uint32_t(px), nullptr))
                    return fail(e);
    }
    return true;
}

void exportGrid(const Grid& grid, const QString& sheetName, bool formatted, bool autofit)
{
    QString why;
    const XlsxLib::Api* x = XlsxLib::api(&why);
    if (!x) {
        preparationFailure(NoLibrary, why);
        return;
    }
    const QString folder = documentsFolder().isEmpty() ? FileDialog::documentsDir() : documentsFolder();
    // Written under a temporary name beside its place, so a failed save
    // leaves nothing behind and no finished file is ever overwritten.
    QTemporaryFile tmp(QDir(folder).filePath(QStringLiteral(".quillet-export-XXXXXX.xlsx")));
    if (!tmp.open()) {
        preparationFailure(CannotCreate, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), tmp.errorString()));
        return;
    }
    tmp.close();
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = x->workbook_new_opt(QFile::encodeName(tmp.fileName()).constData(), &options);
    if (!wb) {
        preparationFailure(LXW_ERROR_MEMORY_MALLOC_FAILED, XlsxLib::errorText(*x, LXW_ERROR_MEMORY_MALLOC_FAILED));
        return;
    }
    Sheet2Excel(wb, grid, sheetName, formatted, autofit);
    if (const lxw_error e = x->workbook_close(wb)) {
        preparationFailure(e, XlsxLib::errorText(*x, e));
        return;
    }

    QString base = cleanSheetName(sheetName);
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("Book1");
    QString path;
    for (int n = 1; n < 10000 && path.isEmpty(); ++n) {
        const QString candidate = uniquePath(folder, base, n);
        if (QFileInfo::exists(candidate))
            continue;
        // rename never replaces an existing file; a name taken meanwhile
        // moves on to the next number.
        if (tmp.rename(candidate))
            path = candidate;
        else if (!QFileInfo::exists(candidate))
            break;
    }
    if (path.isEmpty()) {
        preparationFailure(CannotSave, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), tmp.errorString()));
        return;
    }
    tmp.setAutoRemove(false);
    // A temporary file is private to its owner; a document gets the usual
    // permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);

    const auto& open = opener();
    const bool opened = open ? open(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        MsgBox(message("lblNotOpened", "The workbook was saved as %1, but no application could open it.")
                   .arg(QDir::toNativeSeparators(path)),
               QMessageBox::Ok, QMessageBox::Information);
}

quint32 translateColor(quint32 colour, const QPalette& palette)
{
    if (!(colour & 0x80000000u))
        return colour & 0xFFFFFFu;
    // The system colours by index, as the desktop palette names them.
    static const QPalette::ColorRole roles[] = {
        QPalette::Button,          QPalette::Window,      QPalette::Highlight,   QPalette::Mid,
        QPalette::Window,          QPalette::Base,        QPalette::WindowText,  QPalette::WindowText,
        QPalette::Text,            QPalette::HighlightedText, QPalette::Button,  QPalette::Button,
        QPalette::Mid,             QPalette::Highlight,   QPalette::HighlightedText, QPalette::Button,
        QPalette::Dark,            QPalette::PlaceholderText, QPalette::ButtonText, QPalette::Text,
        QPalette::Light,           QPalette::Shadow,      QPalette::Midlight,    QPalette::ToolTipText,
        QPalette::ToolTipBase,
    };
    const quint32 index = colour & 0xFFFFFFu;
    if (index >= std::size(roles))
        return colour;
    const QRgb rgb = palette.color(QPalette::Active, roles[index]).rgb();
    return quint32(qRed(rgb)) | (quint32(qGreen(rgb)) << 8) | (quint32(qBlue(rgb)) << 16);
}

QString cleanSheetName(const QString& name)
{
    QString s;
    s.reserve(name.size());
    for (const QChar ch : name)
        if (!QStringView(u"\\/[]?*:\"").contains(ch))
            s.append(ch);
    // Spaces only: other blanks are characters of the name.
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    s = s.mid(from, to - from);
    if (s.size() > 31)
        s.truncate(s.at(30).isHighSurrogate() ? 30 : 31);
    return s;
}

bool isNumber(const QString& text)
{
    return Runtime::isNumber(text);
}

void setDocumentsFolder(const QString& folder)
{
    documentsFolder() = folder;
}

void setOpener(std::function<bool(const QString&)> open)
{
    opener() = std::move(open);
}

}  // namespace eXportGrid
