#pragma once
// The two import buttons that the batch windows and the payee import share:
// "Open" (Command8) chooses a workbook and lists its worksheets in Combo1;
// the read button (Command7) reads the chosen worksheet's used range. Each
// window hands over its controls, its file filter, its messages and whether
// it remembers the workbook and sheet (Excel\name, Excel\sheet).

#include <QString>
#include <optional>

#include "workbook/Worksheet.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace WorksheetImport {

struct Window {
    QWidget* window = nullptr;
    QLineEdit* Text1 = nullptr;   // the workbook's path
    QComboBox* Combo1 = nullptr;  // its worksheets
    QString filter;               // the file dialog's filter list
    QString cancelMessage;        // shown when the dialog is cancelled
    QString noSheetMessage;       // shown when no worksheet is chosen
    bool remember = false;
    // The batch window's Combo1 is editable: the sheet read is its text (a
    // name restored or typed), not the entry chosen in its list.
    bool sheetByText = false;
};

// The form the payee import and the manual batch share: ".xls" and ".xlsx", or any file,
// their cancel and no-sheet messages, nothing remembered.
Window listWindow(QWidget* window, QLineEdit* Text1, QComboBox* Combo1);

// The file dialog ("Open XLS File", in the home folder); on a choice the path
// goes into Text1 and the worksheets into Combo1. A workbook that cannot be
// read shows its error (naming the file) and leaves Text1 and Combo1 as
// they were.
void listWorksheets(const Window& w);

// The used range of the worksheet chosen in Combo1's list, or nothing: with
// no worksheet chosen the window's message (focus to Combo1), with a failing
// read its error.
std::optional<Worksheet::Table> readWorksheet(const Window& w);

// Puts the remembered workbook and sheet into Text1 and Combo1's text; each
// keeps its current text when nothing is remembered.
void restore(const Window& w);

}  // namespace WorksheetImport
