/*
 * Shared handlers for the import windows: listWorksheets runs the file dialog and fills Text1 and
 * Combo1 from Worksheet::sheetNames, and readWorksheet reads the sheet chosen in Combo1 from the
 * path in Text1. Any failure shows the path with the error and returns early. With remember set,
 * the path is stored when listing and the sheet after a read, and restore puts both back.
 */
#include "workbook/WorksheetImport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "ui/Dialogs.h"
#include "runtime/modReg.h"

namespace WorksheetImport {
namespace {
const QString kApp = QStringLiteral("Quillet");
const QString kSection = QStringLiteral("Excel");

const QString kName = QStringLiteral("name");
const QString kSheet = QStringLiteral("sheet");

// The message is the path, a blank line, then "number - description", shown with no icon.
void report(const Worksheet::Error& e, const QString& path, QWidget* window)
{
    MsgBox(path + QStringLiteral("\n\n") + e.text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), window);
}
}  // namespace

Window listWindow(QWidget* window, QLineEdit* Text1, QComboBox* Combo1)
{
    return {window,
            Text1,
            Combo1,
            QStringLiteral("Excel Files (*.xls *.xlsx);;All Files (*.*)"),
            QStringLiteral("Cancel was pressed"),
            QStringLiteral("Select the worksheet!"),
            false};
}

void listWorksheets(const Window& w)
{
    const QString chosen = FileDialog::openFile(QStringLiteral("Open XLS File"), QDir::homePath(), w.filter, w.window);
    if (chosen.isEmpty()) {
        MsgBox(w.cancelMessage, QMessageBox::Ok, QMessageBox::NoIcon, QString(), w.window);
        return;
    }
    const QString path = chosen.trimmed();
    Worksheet::Error error;
    const auto names = Worksheet::sheetNames(path, &error);
    // Returning here, before Text1 and Combo1 are touched, keeps the previous workbook's choice in
    // place.
    if (!names) {
        report(error, path, w.window);
        return;
    }
    w.Text1->setText(path);
    w.Combo1->clear();
    if (w.remember)
        modReg::writeReg(kApp, kSection, kName, path);
    w.Combo1->addItems(*names);
    // Index -1 leaves no sheet chosen, so in list mode readWorksheet refuses until the user picks
    // one.
    w.Combo1->setCurrentIndex(-1);
}

std::optional<Worksheet::Table> readWorksheet(const Window& w)
{
    // In text mode any non-empty text counts, even a name missing from the list.
    const bool chosen = w.sheetByText ? !w.Combo1->currentText().isEmpty() : w.Combo1->currentIndex() >= 0;
    if (!chosen) {
        MsgBox(w.noSheetMessage, QMessageBox::Ok, QMessageBox::Critical, QString(), w.window);
        w.Combo1->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    const QString sheet = w.sheetByText ? w.Combo1->currentText() : w.Combo1->itemText(w.Combo1->currentIndex());
    const QString path = w.Text1->text();
    Worksheet::Error error;
    auto table = Worksheet::read(path, sheet, &error);
    if (!table) {
        report(error, path, w.window);
        return std::nullopt;
    }
    // Only a successful read stores the sheet name.
    if (w.remember)
        modReg::writeReg(kApp, kSection, kSheet, sheet);
    return table;
}

void restore(const Window& w)
{
    w.Text1->setText(modReg::readReg(kApp, kSection, kName, w.Text1->text()));
    w.Combo1->setEditText(modReg::readReg(kApp, kSection, kSheet, w.Combo1->currentText()));
}

}  // namespace WorksheetImport
