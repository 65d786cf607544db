/*
 * Builds the row editor's controls at fixed twip positions and fills its payee list with the
 * company's own names. openFor loads one grid row of a batch window into the boxes, makes the
 * editor application-modal and centres it on that window. Command1_Click writes the boxes back
 * into the batch window's currently selected row and unloads the editor. The event filter reshapes
 * the cheque number when its box loses focus, selects the amount on entry, and lets Enter in the
 * amount box act as the button.
 */
#include "batch/frmAmount.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "batch/frmBPrint.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "masters/Payees.h"
#include "kit/WindowKit.h"
#include "runtime/Dates.h"

using WindowKit::place;
using WindowKit::px;

frmAmount::frmAmount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAmount"));
    setWindowTitle(QStringLiteral("Enter Amount"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(px(8280), px(1800));
    setFont(WindowKit::tahoma(8.25));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 120, 120, 8040, 255);
    cmbComp = new QComboBox(this);
    cmbComp->setObjectName(QStringLiteral("cmbComp"));
    cmbComp->setEditable(true);
    place(cmbComp, 120, 480, 3600, 315);
    txtCno = new QLineEdit(this);
    txtCno->setObjectName(QStringLiteral("txtCno"));
    txtCno->setAlignment(Qt::AlignRight);
    place(txtCno, 3780, 480, 1200, 315);
    dt = new QDateEdit(this);
    dt->setObjectName(QStringLiteral("dt"));
    place(dt, 5040, 480, 1560, 315);
    txtAmt = new QLineEdit(QStringLiteral("0.00"), this);
    txtAmt->setObjectName(QStringLiteral("txtAmt"));
    txtAmt->setAlignment(Qt::AlignRight);
    place(txtAmt, 6660, 480, 1500, 315);
    Picture1 = WindowKit::bottomBar(this, 8280, 660, 1800);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("&Enter"), 6360, 150, 1800, 375);

    connect(Command1, &QPushButton::clicked, this, &frmAmount::Command1_Click);
    txtCno->installEventFilter(this);
    txtAmt->installEventFilter(this);

    prepareWindow(this);
    dt->setDisplayFormat(gDateFmt);
    addcomp();
}

void frmAmount::openFor(frmBPrint* batch, int r)
{
    // Rows count from 1; 0 means the batch grid has no current row, so nothing opens.
    if (r < 1)
        return;
    frmAmount* e = Forms::get<frmAmount>();
    e->m_batch = batch;
    // Reparenting onto the batch window keeps the editor's own window flags, so it stays a
    // separate dialog owned by that window.
    e->setParent(batch, e->windowFlags());
    e->setWindowModality(Qt::ApplicationModal);
    const Batch::Row row = batch->model->row(r);
    e->cmbComp->setEditText(row.value(Batch::Payee));
    const QDate d = Runtime::toDate(row.value(Batch::ChequeDate));
    // An unreadable cheque date leaves the date box as it was, whether that came from an earlier
    // row or from the initial value.
    if (d.isValid())
        e->dt->setDate(d);
    e->txtAmt->setText(row.value(Batch::Amount));
    e->txtCno->setText(row.value(Batch::Cno));
    e->move(batch->geometry().center() - e->rect().center());
    WindowKit::bringForward(e);
}

void frmAmount::addcomp()
{
    cmbComp->addItems(Payees::ownNames(Db::main(), gCompKey, true));
}

void frmAmount::Command1_Click()
{
    // With no batch window attached, or no selected row, the click only closes the editor.
    if (m_batch) {
        const int r = m_batch->selectedRow();
        if (r >= 1) {
            Batch::Row row = m_batch->model->row(r);
            // The places passed come from gDecimals through Batch::decimals, the same value
            // frmBPrint::decimals uses for the grid.
            Batch::editRow(row, cmbComp->currentText(), txtAmt->text(), dt->date(), txtCno->text(),
                           Batch::decimals(gDecimals));
            m_batch->model->setRow(r, row);
        }
    }
    WindowKit::unloadSelf(this);
}

void frmAmount::txtCno_LostFocus() { txtCno->setText(Batch::cnoLeft(txtCno->text())); }

bool frmAmount::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtCno && e->type() == QEvent::FocusOut)
        txtCno_LostFocus();
    else if (watched == txtAmt && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, [this] {
            if (txtAmt->hasFocus())
                txtAmt->selectAll();
        });
    else if (watched == txtAmt && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1_Click();
            // Consumed, so the Enter key goes no further once the editor has been unloaded.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
