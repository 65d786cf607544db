#include "vouchers/VoucherActions.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "data/Db.h"
#include "data/Globals.h"
#include "masters/WindowKit.h"
#include "ui/Dialogs.h"
#include "ui/modReg.h"
#include "vouchers/BillGrid.h"

namespace VoucherActions {

namespace {
const QString kQuillet = QStringLiteral("Quillet");
const QString kLogo = QStringLiteral("Logo");
}  // namespace

void chooseLogo(QWidget* window, QLineEdit* path, const QString& section, const QString& title)
{
    const QString file = FileDialog::openFile(title, QString(), QStringLiteral("(*.jpg)"), window);
    if (file.isEmpty())
        return;
    path->setText(file);
    modReg::saveSetting(kQuillet, section, kLogo, file);
}

bool clearLogo(QObject* watched, QEvent* event, QLineEdit* path, const QString& section, const QString& none)
{
    if (watched != path || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
        return false;
    path->setText(none);
    modReg::saveSetting(kQuillet, section, kLogo, none);
    return true;
}

void deleteVoucher(QWidget* window, const QString& question, VoucherRecords::Kind kind, int chequeKey,
                   const QString& failedText)
{
    if (MsgBox(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QString(), window) !=
        QMessageBox::Yes)
        return;
    QString error;
    switch (VoucherRecords::remove(Db::main(), kind, gCompKey, chequeKey, &error)) {
    case VoucherRecords::Result::Deleted:
        WindowKit::unloadSelf(window);
        return;
    case VoucherRecords::Result::NotFound:
        return;
    default:
        MsgBox(failedText.arg(error), QMessageBox::Ok, QMessageBox::Warning, QString(), window);
    }
}

QHash<QString, QString> fieldNames(const QWidget* window, const BillGrid& grid)
{
    // The voucher windows share their boxes' names; the number box is the
    // payment's pvno or the receipt's rvno.
    QHash<QString, QString> names = grid.fieldNames();
    names.insert(WindowKit::captions(window, {{"party", "Label1(1)"},
                                              {"ref", "Label1(2)"},
                                              {"pvno", "Label1(3)"},
                                              {"rvno", "Label1(3)"},
                                              {"amt", "Label1(4)"},
                                              {"cno", "Label1(5)"},
                                              {"bank", "Label1(7)"}}));
    return names;
}

}  // namespace VoucherActions
