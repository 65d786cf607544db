#pragma once
// A print test's surroundings: the print switches at their start values, the
// cheque window's hooks counted, a PDF printer in a temporary folder, and a
// filled cheque face of 8 x 3.5 inches.

#include <QStringList>
#include <QTemporaryDir>

#include "print/FaceSnapshot.h"

struct PrintRig {
    PrintRig();
    ~PrintRig();

    // Sets the cheque printer (the PDF printer by default) and the feed mode.
    void use(const QString& orient, const QString& printer = QString());
    QString printerPath() const;
    // The jobs printed so far, in the order printed.
    QStringList jobs() const;

    QTemporaryDir out;
    int cleared = 0;       // frmMain.clr1 with the date reset
    int focused = 0;       // focus to the payee box
    int payee2Cleared = 0; // txtPay2 emptied
    int menus = 0;         // the cheque window's menu popped up
};

// The face: payee "ALPHA", date 15-03-2024, words "WORDSONE" / "WORDSTWO",
// figures "#1,250.00", reference "REF77", cheque 000123 of account "HSB-001".
PrintEngine::FaceSnapshot sampleFace();
// A red picture of the given size in pixels (a stamp or a logo).
QImage redPicture(int width, int height);
