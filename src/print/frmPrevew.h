#pragma once
// The print preview: a borderless window of the cheque's own size showing the
// cheque about to be printed, with the grey field captions and a blinking
// hint. Enter prints gPrintCount copies, Esc cancels, a right click opens the
// cheque window's menu. A cheque a driving window (a batch run, a reprint)
// hands over prints by itself: no key prints it, and the hint says so. It keeps the cheque it was given until it closes, so
// every copy and the recording see the cheque as it was handed over.

#include <QString>
#include <functional>
#include <optional>

#include "data/NumberedCheque.h"
#include "print/ChequeSheet.h"
#include "print/FaceSnapshot.h"
#include "print/PrintFace.h"

class QFrame;
class QLabel;
class QTimer;

class frmPrevew : public ChequeSheet {
    Q_OBJECT
public:
    explicit frmPrevew(QWidget* parent = nullptr);

    // The face's copy into the preview (frmMain.fillPreview): takes the
    // cheque, sizes the window to it and shows it modeless, owned by the
    // cheque window; an open preview is refilled and brought forward.
    void fillPreview(const PrintEngine::FaceSnapshot& face);
    // The same with the face's preview fields already made (previewItems).
    void fillPreview(const PrintEngine::FaceSnapshot& face, const PrintEngine::ChequeItems& items);
    // The same for a driving window's next cheque: an open preview takes the
    // cheque where it stands, without being moved, raised or activated again.
    // The preview then stays a run's until the face fills it again.
    void refill(const PrintEngine::FaceSnapshot& face, const PrintEngine::ChequeItems& items);

    // Prints one copy of the shown cheque, then records it as the mode asks,
    // closes the preview after the last copy of an Enter print, and clears
    // the cheque window. True when the cheque was printed. Starts nothing
    // (false) while another print runs.
    bool startPrint(PrintEngine::PrintMode mode);
    // True while a print runs: a second Enter or a driver's tick starts nothing.
    static bool printing();
    // True when the last print recorded its cheque in the register.
    static bool recordedLast();
    // True when it recorded it under a number another cheque of the account
    // carried already (another desk recorded it meanwhile): the leaf keeps
    // its printed number.
    static bool duplicateLast();
    // A driving window's run (a batch) takes Esc on the preview as its stop,
    // even while a cheque prints; an empty function lets the run go.
    static void setDriverCancel(std::function<void()> cancel);

    // Reads the cheque printer and the feed mode into Printr and Orient.
    void getOrient();
    QString Printr;
    QString Orient;

    // True while the shown cheque is a driving window's: Enter prints nothing.
    bool driven() const { return m_driven; }

    // The preview's fields copied into the print form's fields.
    std::optional<PrintEngine::ChequeItems> fillPrintForm(QString* error) const;

    // Records the shown cheque in the register as "Printed", under the
    // number it was printed with (result: the number and whether another
    // cheque carries it too).
    bool ADRC(QString* error, NumberedCheque::Result* result = nullptr);

    const PrintEngine::FaceSnapshot& face() const { return m_face; }
    const PrintEngine::ChequeItems& fields() const { return items(); }

    QLabel* Label11 = nullptr;  // the blinking hint
    QLabel* Label6 = nullptr;   // the bar along the bottom edge
    QFrame* Shape1 = nullptr;   // the frame
    QTimer* Timer1 = nullptr;   // blinks the hint
    QWidget* Picture1 = nullptr;
    // Messages, held by hidden labels so the language file can translate them.
    QLabel* lblPrinter = nullptr;
    QLabel* lblOrient = nullptr;
    QLabel* lblRecord = nullptr;
    QLabel* lblWritten = nullptr;  // %1: the PDF files an Enter print wrote
    QLabel* lblUnrecorded = nullptr;  // %1: why a printed cheque was not recorded
    QLabel* lblRun = nullptr;         // the hint while a driving window's run prints
    QLabel* lblDuplicate = nullptr;   // %1: the printed number another cheque of the account carries

public slots:
    void Timer1_Timer();
    void Form_KeyDown(int keyCode);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool doPrint(PrintEngine::PrintMode mode);
    // written: the PDF file printed into, when the printer is one.
    bool printOnPaper(const PrintEngine::ChequeItems& form, QString* written);
    void Form_Activate();
    void placeBand();
    void printAll();
    void setDriven(bool driven);
    // "The cheque was printed to the file ..." for the files written so far,
    // which then count as said; "" when there are none.
    QString takeWrittenNote();

    PrintEngine::FaceSnapshot m_face;
    bool m_driven = false;
    QString m_enterHint;    // Label11 as the face's own print shows it
    QStringList m_written;  // the PDF files of the running Enter print
};
