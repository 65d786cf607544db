#pragma once
// The built-in voucher layouts: a window that is the printed page. Its
// controls are named items placed in twips that draw nothing themselves;
// one routine (VoucherPage::draw) draws every visible item, on the screen
// (1/15 twips to the pixel) and on the paper (full page, from its edge).
// frmRP lays out a payment voucher, frmRP2 a receipt voucher.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLine>
#include <QList>
#include <QStringList>
#include <QWidget>

class QPainter;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// One control of the page. Its twips box, font and alignment are the
// design's; the screen's own label painting is switched off.
class PageItem : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Text, Line, Box, Shadow, Picture, Frame, Surface };
    PageItem(Kind kind, QWidget* parent);

    Kind kind;
    QRect twips;         // the box (lines: their bounding box)
    QLine line;          // lines only, twips
    QFont pageFont;      // size in points
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
    bool border = false;
    bool autoSize = false;  // as wide as its text
    QColor back;            // invalid: transparent
    QColor ink = Qt::black;
    QImage picture;
    bool stretch = true;

    void setTwips(const QRect& r);

protected:
    void paintEvent(QPaintEvent*) override {}
};

// What a voucher print writes into a layout (the voucher window's values).
struct VoucherFill {
    QString company, address;  // empty when the company has no row
    bool hideCompany = false;  // "Hide Company Name and Address"
    QString logoPath = QStringLiteral("None");
    bool cash = false;
    QString voucherNo, voucherDate, payee, being;
    QString chequeNo, chequeDate, bank;
    QString words, figures, total, description;
    // The bill grid as the voucher window holds it: the heading row, the
    // column widths in twips, and the lines.
    QStringList billHeader;
    QList<int> billWidths;
    QList<QStringList> billRows;
};

class VoucherPage : public QWidget {
    Q_OBJECT
public:
    // The design of one layout.
    struct Design;

    PageItem* item(const QString& name) const;
    // The page on the screen: at its natural size (1/15 twips to the pixel)
    // where the screen's free area holds it with its frame, else shrunk to
    // fit whole, "Print" and the signatures in sight; centred on the area.
    void placeOnScreen();
    double scale() const { return m_scale; }
    // A control at its twips box on the page as the screen shows it.
    void placeAt(QWidget* w, const QRect& twips) const;
    const QList<PageItem*>& items() const { return m_items; }
    QSize pageTwips() const { return m_size; }

    // The one drawing routine: every visible item, then the bill lines in
    // their box, on a painter whose unit is a twip.
    void draw(QPainter& painter) const;

    // The filling steps of a voucher print (company, logo, cash voucher,
    // number, values, bill lines); the window is shown by the caller.
    void fill(const VoucherFill& f);

    QPushButton* Command1 = nullptr;  // "Print"
    QTableWidget* FG = nullptr;       // the bill lines, laid out hidden
    QPlainTextEdit* txtDet = nullptr; // the description, laid out hidden

public slots:
    void Form_Activate();
    // Prints the page on the voucher printer (Settings\Printer1 when it is
    // an installed printer or a PDF file, else the current printer) and
    // closes. A failed print is reported and the page stays open.
    bool Command1_Click();

protected:
    VoucherPage(const Design& design, QWidget* parent);
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void Form_Load();
    bool m_payment;
    bool m_blankAdded = false;
    QList<int> m_billWidths;  // twips, as the voucher window's grid has them
    QSize m_size;
    QRect m_command1;  // twips
    QList<PageItem*> m_items;
    double m_scale = 1.0;
    QMargins m_placedFrame;  // the frame the page was fitted with
    bool m_placing = false;
};

class frmRP : public VoucherPage {
    Q_OBJECT
public:
    explicit frmRP(QWidget* parent = nullptr);
    // A freshly loaded layout, filled and shown; an open one is replaced.
    static frmRP* openFilled(const VoucherFill& f);
};

class frmRP2 : public VoucherPage {
    Q_OBJECT
public:
    explicit frmRP2(QWidget* parent = nullptr);
    static frmRP2* openFilled(const VoucherFill& f);
};
