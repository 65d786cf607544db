// The Print action: the filled face handed to the print engine, for the
// user at the face or for a window that prints through it.

#include <QPixmap>
#include <QScopedValueRollback>

#include "kit/Forms.h"
#include "data/Globals.h"
#include "print/PrintFace.h"
#include "print/frmPrevew.h"
#include "runtime/Twips.h"
#include "ui/Dialogs.h"
#include "workspace/frmMain.h"

using PrintEngine::FaceField;
using PrintEngine::FacePicture;
using PrintEngine::FaceSnapshot;

namespace {

QRect wholeTwips(const QRectF& r) { return r.toRect(); }

FaceField fieldOf(const QString& text, const QRect& rect, const QFont& font,
                  Qt::Alignment align = Qt::AlignLeft)
{
    FaceField f;
    f.text = text;
    f.rect = rect;
    f.family = font.family();
    if (font.pointSizeF() > 0)
        f.pointSize = font.pointSizeF();
    f.bold = font.bold();
    f.italic = font.italic();
    f.align = align;
    return f;
}

}  // namespace

void frmMain::buildPrint()
{
    lbl3 = new QLabel(this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl3->hide();
    lblTooWide = new QLabel(this);
    lblTooWide->setObjectName(QStringLiteral("lblTooWide"));
    lblTooWide->hide();
    // The button's own argument is its checked state, not an origin.
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(PrintHandoff::Origin::User); });

    PrintFace::install({[this] { clr1(); },
                        [this] { Combo1->setFocus(Qt::OtherFocusReason); },
                        [this] { txtPay2->clear(); },
                        [this](const QPoint& pos) { popupMenu(MenuSource::Preview, pos); },
                        [this]() -> QWidget* { return this; },
                        [this](const PrintEngine::FaceSnapshot& face) { keepUnrecorded(face); }});
}

FaceSnapshot frmMain::faceSnapshot() const
{
    auto field = [this](const QWidget* w, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        return fieldOf(text, wholeTwips(twipsOf(w)), w->font(), align);
    };

    FaceSnapshot face;
    face.chequeSize = QSize(mWidth, mHight);
    face.reference = field(Text3, Text3->toPlainText());
    face.payee = field(Combo1, Combo1->currentText());
    face.payee2 = field(txtPay2, txtPay2->text());
    face.words1 = field(Text2, Text2->text());
    face.words2 = field(Text6, Text6->toPlainText());
    face.figures = field(Text1, Text1->text(), Text1->alignment() & Qt::AlignHorizontal_Mask);
    face.date = field(dt, QString());  // the print engine writes the date itself
    face.payeeCaption = field(Label2, Label2->text());
    face.wordsCaption = field(Label3, Label3->text());
    face.amountCaption = field(Label4, Label4->text());
    face.dateCaption = field(Label5, Label5->text());
    face.fieldNames = fieldNames();

    // The stamp keeps its picture's own size; the logo fills its box.
    const QImage stamp = Image3->pixmap().toImage();
    if (!stamp.isNull()) {
        const QPointF at = twipsOf(Image3).topLeft();
        face.stamp = FacePicture{stamp, wholeTwips(QRectF(at, QSizeF(Twips::fromPixels(stamp.width()),
                                                                      Twips::fromPixels(stamp.height()))))};
    }
    face.logo = FacePicture{Logo->pixmap().toImage(), wholeTwips(twipsOf(Logo))};

    face.accountKey = MBankauto;
    face.accountName = Label6->text();
    face.chequeDate = dt->date();
    face.security = chSec->isChecked();
    face.amount = PrintEngine::amountFromFigures(Text1->text(), gCurSymbol);
    face.cno = txtCno->text();
    face.cnoFromFailure = cnoFromFailure;
    face.words = gWords;
    return face;
}

void frmMain::keepUnrecorded(const PrintEngine::FaceSnapshot& face)
{
    heldLeaf = face;
    showHeldLeaf();
}

void frmMain::showHeldLeaf()
{
    if (!heldLeaf)
        return;
    // Copies before the last cleared the face: it shows the printed cheque
    // again, as it went to the printer.
    const PrintEngine::FaceSnapshot& face = *heldLeaf;
    Combo1->setEditText(face.payee.text.trimmed());
    txtPay2->setText(face.payee2.text);
    dt->setDate(face.chequeDate);
    chSec->setChecked(face.security);
    Text1->setText(face.figures.text);
    Text2->setText(face.words1.text);
    Text6->setPlainText(face.words2.text);
    Text3->setPlainText(face.reference.text);
    setChequeNo(face.cno);
    cnoFromFailure = face.cnoFromFailure;
    gWords = face.words;
}

void frmMain::fillPreview() { Forms::get<frmPrevew>()->fillPreview(faceSnapshot()); }

bool frmMain::Command2_Click(PrintHandoff::Origin origin)
{
    // A second leaf would go out under the held one's number, and its
    // clearing would take the held one off the face.
    if (origin == PrintHandoff::Origin::User && refusedWhileHolding())
        return false;
    changeAlign();
    return PrintHandoff::print(faceSnapshot(), {lbl1->text(), lbl2->text(), lbl3->text(), lblTooWide->text()}, origin);
}

bool frmMain::refusedInDesign()
{
    if (!Text4 || !Text4->isVisibleTo(this))
        return false;
    MsgBox(QStringLiteral("The Form is in Design Mode.Cannot Continue"));
    return true;
}

bool frmMain::refusedWhileHolding() { return refusedWhileHolding(lblHolding); }

bool frmMain::refusedWhileHolding(const QLabel* refusal)
{
    if (!holding())
        return false;
    MsgBox(refusal->text(), QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

bool frmMain::fillDriven(const DrivenCheque& cheque)
{
    const OneTotal once(*this);
    Combo1->setEditText(cheque.payee);
    dt->setDate(cheque.date);
    Text1->setText(cheque.amount);
    Text3->setPlainText(cheque.reference);
    if (cheque.cno) {
        setChequeNo(*cheque.cno);
        // The Words action renews it as it would an offered one, unless
        // the driver records its own numbers.
        offeredCno = txtCno->text();
    }
    Command1_Click();
    return !(cheque.needsWords && gWords.isEmpty());
}

bool frmMain::printDriven(const DrivenCheque& cheque)
{
    const QScopedValueRollback<bool> driven(m_driven, true);
    return fillDriven(cheque) && Command2_Click(PrintHandoff::Origin::Driver);
}
