#include "vouchers/VoucherActions.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "data/Db.h"
#include "data/Globals.h"
#include "masters/WindowKit.h"
#include "ui/Dialogs.h"
#include "ui/modReg.h"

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

}  // namespace VoucherActions
