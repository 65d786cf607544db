#pragma once
// What the register's row actions decide without a window: which grid rows
// take a mark and how a click changes it, the information line under the
// grid, the reprint run's stepping, and how the two cheque dialogs read
// their number and amount boxes.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "register/RegisterGrid.h"

class QTimer;

namespace Register {

// An issued cheque: its received amount reads zero in the grid's layout.
bool isIssuedText(const QString& received);
// Only issued cheque rows take a mark.
bool markable(RowMap::Kind kind, const QString& received);
// A click makes a blue mark white and any other blue.
Mark clickedMark(Mark current);
// The two lines under the grid for a clicked row.
QString infoText(const QString& ref, const QString& user);

// The cheque number box on leaving it: six digits at least; "0" for text
// that is not a number.
QString chequeNumberText(const QString& typed);
// The number a saved cheque number box stands for: 0 when empty; nothing
// when it is not a whole number the register can hold.
std::optional<int> chequeNumberValue(const QString& box);
// The issued dialog's amount box on leaving it, with the account's
// decimals; a text that is not a number stays as typed.
QString issuedAmountText(const QString& typed, int decimals);
// The received dialog's amount box on leaving it ("00.00", or "00.000" for
// an account of three decimals); a text that is not a number stays as
// typed. zero tells the caller to refuse a zero.
struct ReceivedAmount {
    QString text;
    bool zero = false;
};
ReceivedAmount receivedAmountText(const QString& typed, int decimals);
// The amount as the dialogs store it, rounded to decimals; nothing when the
// box holds no number.
std::optional<double> storedAmount(const QString& box, int decimals);
// "Last Added : " and the amount with the account's decimals.
QString lastAddedText(const QString& box, int decimals);

// The reprint run: one marked grid row per tick, from row 1 to the last;
// rows without a mark are passed over at once, and the run ends with the
// last marked row, so nothing waits a tick after it. The timer stands still
// while a row is handed over, so a message box or a print inside one step
// never lets the next one start.
class ReprintRun : public QObject {
    Q_OBJECT
public:
    explicit ReprintRun(QTimer* timer, QObject* parent = nullptr);

    std::function<int()> rows;                  // the grid's Rows at the tick
    std::function<bool(int gridRow)> marked;    // a row the run hands over (all when unset)
    std::function<void(int gridRow)> visit;     // one row of the run
    std::function<void()> finished;             // after the last row, or stopped by Esc

    bool running() const { return m_running; }
    int row() const { return m_row; }
    // The last run was ended by cancel() before its last marked row.
    bool cancelled() const { return m_endedEarly; }
    // Starts from row 1; false, changing nothing, while a run goes.
    bool start();
    // Ends a run without its end step (the window closes).
    void stop();
    // Ends a run with its end step (Esc on the preview): at once between
    // rows, after the row in hand otherwise.
    void cancel();

public slots:
    void tick();

private:
    void end();
    // The first marked row from row on; rows() when there is none.
    int nextMarked(int row) const;

    QTimer* m_timer;
    bool m_running = false;
    bool m_visiting = false;
    bool m_cancelled = false;
    bool m_endedEarly = false;
    int m_row = 1;
};

}  // namespace Register
