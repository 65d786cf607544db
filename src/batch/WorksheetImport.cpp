/*
 * Drives the two steps of importing from a worksheet for one window's controls. listWorksheets
 * asks for a file, puts its trimmed path in Text1 and fills Combo1 with that file's sheet names.
 * readWorksheet then reads the sheet chosen in Combo1 from the path in Text1. Either step shows a
 * read error in a message box, and when the window asks to remember, saves the path or the sheet
 * under one settings section.
 */
#include "batch/WorksheetImport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "ui/Dialogs.h"
#include "ui/modReg.h"

namespace WorksheetImport {
namespace {
const QString kApp = QStringLiteral("Quillet");
const QString kSection = QStringLiteral("Excel");

void report(const Worksheet::Error& e, QWidget* window)
{
    MsgBox(e.text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), window);
}
}  // namespace

void listWorksheets(const Window& w)
{
    const QString chosen = FileDialog::openFile(QStringLiteral("Open XLS File"), QDir::homePath(), w.filter, w.window);
    // A cancelled dialog leaves the path box, the sheet list and the saved settings as they were.
    if (chosen.isEmpty()) {
        MsgBox(w.cancelMessage, QMessageBox::Ok, QMessageBox::NoIcon, QString(), w.window);
        return;
    }
    const QString path = chosen.trimmed();
    w.Text1->setText(path);
    w.Combo1->clear();
    Worksheet::Error error;
    const auto names = Worksheet::sheetNames(path, &error);
    if (!names) {
        report(error, w.window);
        return;
    }
    if (w.remember)
        modReg::saveSetting(kApp, kSection, QStringLiteral("name"), path);
    w.Combo1->addItems(*names);
    // Leaves no sheet chosen, so readWorksheet refuses until the user picks one.
    w.Combo1->setCurrentIndex(-1);
}

std::optional<Worksheet::Table> readWorksheet(const Window& w)
{
    if (w.Combo1->currentIndex() < 0) {
        MsgBox(w.noSheetMessage, QMessageBox::Ok, QMessageBox::Critical, QString(), w.window);
        w.Combo1->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    const QString sheet = w.Combo1->itemText(w.Combo1->currentIndex());
    Worksheet::Error error;
    auto table = Worksheet::read(w.Text1->text(), sheet, &error);
    if (!table) {
        report(error, w.window);
        return std::nullopt;
    }
    if (w.remember)
        modReg::saveSetting(kApp, kSection, QStringLiteral("sheet"), sheet);
    return table;
}

}  // namespace WorksheetImport
