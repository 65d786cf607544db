#pragma once
// What the print engine needs of the cheque window, without depending on it.
// The cheque window installs the hooks when it is created; until then they do
// nothing (and the preview has no owner).

#include <QPoint>
#include <functional>

#include "print/FaceSnapshot.h"

class QWidget;

namespace PrintFace {

struct Hooks {
    std::function<void()> clearEntry;                // frmMain.clr1, then dt := today
    std::function<void()> focusPayee;                // focus to frmMain.Combo1
    std::function<void()> clearSecondPayee;          // frmMain.txtPay2 := ""
    std::function<void(const QPoint&)> popupMenu;    // frmMain.bank at a global position
    std::function<QWidget*()> owner;                 // frmMain, which owns the preview
    // The cheque was printed but could not be recorded: the face shows it
    // again (copies before the last cleared it), and its Save records it as
    // printed.
    std::function<void(const PrintEngine::FaceSnapshot&)> keepUnrecorded;
};

void install(Hooks hooks);
void uninstall();

void clearEntry();
void focusPayee();
void clearSecondPayee();
void popupMenu(const QPoint& globalPos);
QWidget* owner();
void keepUnrecorded(const PrintEngine::FaceSnapshot& face);

}  // namespace PrintFace

namespace PrintEngine {
// Who a print is for: the user at the face (the preview waits for Enter and
// asks before recording), a batch run (records when the batch says so) or a
// reprint from the register (records nothing).
enum class PrintMode { Interactive, Batch, Reprint };
}
