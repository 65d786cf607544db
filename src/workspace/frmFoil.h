#pragma once
// The header strip: a borderless window right above the cheque window, as
// wide as the cheque. It names the face's account, shows the running total
// of the cheque date, and holds the choices for every cheque printed from
// the face: the words language (gAmtLang), the currency of Russian words and
// the number of prints (gPrintCount, kept per account title).
//
// The cheque window places, titles and shows it (frmMain::showFoil). A right
// press on it pops the cheque window's menu up over it.

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class frmMain;

class frmFoil : public QWidget {
    Q_OBJECT
public:
    explicit frmFoil(QWidget* parent = nullptr);

    QLabel* Label1;      // the title, over the bottom bar's colour
    QLabel* Label3;      // the same title in white, 45 right and 15 higher
    QLabel* Label4;      // rule under the title
    QFrame* Shape1;      // frame as large as the strip
    QLabel* lblTot;      // the running total (the cheque window's Label8)
    QLabel* Label7;      // "Amount Lang"
    QComboBox* cmbALang; // words language
    QComboBox* cmbRuss;  // currency of Russian words, shown for "Russian" only
    QLabel* Image1;      // the strip's picture
    // Never shown; their values count.
    QLineEdit* txtNo;    // number of prints
    QLabel* Label6;      // "No. Prints"
    QCheckBox* chkArab;  // "Move Payee Right " (gArabOpts)
    QCheckBox* chkArab1; // "Arabic Words" (gArabOpts1)

    // What frmMain::showFoil does to the strip, in its order: the window
    // whose menu the strip pops up, the strip's place in twips of the
    // screen, the title with its back colour, and the stored number of
    // prints (txtNo_Change runs for it even when the box holds it already).
    void setFace(frmMain* face);
    void place(const QRectF& twips);
    QRectF twips() const { return m_twips; }
    void setTitle(const QString& title, const QColor& back);
    void setCopies(const QString& text);
    // The strip's background colour (the cheque window's, at its activation).
    void setBackColor(const QColor& colour);

public slots:
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void cmbALang_Click();
    void cmbALang_Change();
    void chkArab_Click();
    void chkArab1_Click();
    void cmbRuss_Click();
    void txtNo_Change();
    // A press on the strip, its title, picture or total: the right button
    // pops the cheque window's menu up at pos (screen coordinates).
    void Form_MouseDown(Qt::MouseButton button, const QPoint& pos);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void placeChild(QWidget* w, const QRectF& twips);
    frmMain* face() const;

    QRectF m_twips;
    QPointer<frmMain> m_face;
};
