#pragma once
// The timed print run the batch windows share: one row a tick through the
// cheque window's Words and Print actions, its refusals before it starts,
// its safety while a step runs, and its end. Each window hands over its
// timer (and so its pace), its rows and its messages.

#include <QObject>
#include <functional>

#include "batch/BatchRules.h"
#include "batch/BatchStore.h"

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

// The pieces that name what is wrong with a batch's numbers.
struct NumberParts {
    QLabel* taken;       // %1 the numbers the account carries already
    QLabel* shared;      // %1 the rows and the number they share ("1, 2 (000060)"), "; " between
    QLabel* unnumbered;  // %1 the rows numbered 000000
};
// "; " between the parts that apply.
QString numbersText(const BatchStore::Numbers& numbers, const NumberParts& parts);

class BatchRun : public QObject {
    Q_OBJECT
public:
    struct Grid {
        std::function<Batch::Rows()> rows;     // every row, for the checks at the start
        std::function<int()> count;            // how many rows; a tick reads only its own row,
        std::function<Batch::Row(int)> row;    // row r counted from 1
        std::function<void(int)> removeFirst;  // the rows printed when a run stops
        std::function<void()> end;             // after the last row
        std::function<void(qint64)> renumber;  // every row numbered from this start, in order
    };
    struct Messages {
        QLabel* invalid = nullptr;      // a row that is not valid
        QLabel* notPositive = nullptr;  // %1 row, %2 amount
        QLabel* noAccount = nullptr;
        QLabel* stopped = nullptr;      // %1 cheque number, %2 row
        QLabel* notRecorded = nullptr;  // %1 cheque number, %2 row
        QLabel* running = nullptr;
        QLabel* progress = nullptr;   // %1 the cheque in hand, %2 the cheques of the run
        QLabel* ended = nullptr;      // %1 printed, %2 of the run, %3 recorded
        QLabel* cancelled = nullptr;  // %1 printed, %2 of the run, %3 recorded
        // Start's check of the numbers, and the leaves recorded under a
        // number another desk recorded meanwhile.
        QLabel* renumber = nullptr;      // %1 what is wrong (numbersText), %2 the start offered
        QLabel* numbersUnread = nullptr; // %1 the database's reason
        QLabel* duplicates = nullptr;    // %1 how many, %2 their numbers
        const NumberParts* parts = nullptr;
    };

    BatchRun(QTimer* timer, Grid grid, Messages messages, QObject* parent);
    ~BatchRun() override;

    // True (after saying so) while a run is on.
    bool refusedWhileRunning();
    // The run's own refusals (an amount of 0 or less, no account, the face in
    // design mode); when the cheques are to be recorded, the check of their
    // numbers (taken, shared by rows, 000000: renumbered from the first free
    // start on Yes, else nothing prints); then the question. On Yes the
    // switches are set and the timer starts from the first row.
    bool start(const QString& question, bool addToReport);
    void tick();
    void stop();
    // Esc during a run: stops it after the cheque in hand (at once between
    // two cheques); the cheques printed leave the list, the rest stay.
    void cancel();
    bool running() const { return m_running; }
    int cntr = 1;  // the row the next tick prints
    // The rows not printed: during a run the printed ones stay in the list
    // until it ends.
    Batch::Rows unprinted() const;

signals:
    // However the run ended: its leaves took their numbers, so the window's
    // starting number is read again.
    void ended();

private:
    enum class Outcome { Printed, NotPrinted, NotRecorded };
    Outcome printRow(int r, const Batch::Row& row);
    bool refused();
    // Start's check of the rows' numbers; false when nothing is to print.
    bool numbersChecked();
    // The end, stop and cancel messages, with the duplicates counted.
    QString withDuplicates(const QString& message) const;
    void stopAfter(int printedRows, const QString& message);
    // The run is over: the switches' hooks and the window's caption go back.
    void finish();
    void endRun();
    void showProgress(int row, int of);

    QTimer* m_timer;
    Grid m_grid;
    Messages m_msg;
    bool m_running = false;
    bool m_stepping = false;
    bool m_cancelled = false;  // Esc came while a cheque was in hand
    int m_printed = 0;         // this run's cheques printed
    int m_recorded = 0;        // and found in the register
    QList<qint64> m_duplicates;  // recorded under a number another cheque carries too
    QString m_caption;         // the window's caption before the run
};

// A question about rows at stake, told in the singular for one row.
struct RowsQuestion {
    QLabel* many;  // %1 how many rows
    QLabel* one;
    QLabel* mayMany;  // the same of rows that may have been stored
    QLabel* mayOne;
    QString text(int rows, bool mayBeStored = false) const;
};

// The hidden messages of the run and of storing that the batch windows share
// (the language file fills them, each window's section its own).
struct BatchMessages {
    QLabel* notPositive;  // %1 row, %2 amount
    QLabel* noAccount;
    QLabel* stopped;      // %1 cheque number, %2 row
    QLabel* notRecorded;  // %1 cheque number, %2 row
    QLabel* running;
    QLabel* progress;     // %1 the cheque in hand, %2 the cheques of the run
    QLabel* ended;        // %1 printed, %2 of the run, %3 recorded
    QLabel* cancelled;    // %1 printed, %2 of the run, %3 recorded
    QLabel* unreadable;   // %1 row
    QLabel* notStored;    // %1 the database's reason
    QLabel* noMembers;    // %1 the database's reason
    QLabel* taken;        // %1 the numbers recorded already, %2 the starting number offered
    QLabel* takenOne;     // the same for one number
    QLabel* badNumbers;   // %1 numbersText: nothing stored
    QLabel* renumber;     // %1 numbersText, %2 the start offered
    QLabel* numbersUnread;  // %1 the database's reason
    QLabel* duplicates;   // %1 how many, %2 their numbers
    NumberParts parts;
    QLabel* storing;      // %1 rows written, %2 of the store
    QLabel* storeStopped;
    QLabel* notPositiveRows;  // %1 the rows of amount 0 or less: nothing stored
    QLabel* startUnread;      // %1 the database's reason: no row numbered
    QLabel* storedBefore;     // %1 the numbers of received rows found stored: store them again?
    QLabel* storeAgain;       // its button that stores them again
    QLabel* cancelStore;      // its button that stores nothing
    QLabel* receivedBefore;   // %1 the register's received cheques of the rows' numbers: store beside them?
    QLabel* storeBeside;      // its button that stores the rows beside them
    QLabel* sharedReceived;   // %1 received rows sharing a number: store each beside the others?
    QLabel* sharedAndBefore;  // %1 those rows, %2 the register's cheques of the rows' numbers
    QLabel* locked;           // %1 the button pressed: another program holds the database
    RowsQuestion unstored;         // closing loses them
    RowsQuestion unstoredClear;    // Clear Data loses them
    RowsQuestion unstoredReplace;  // a new fill of the list replaces them
};
BatchMessages makeBatchMessages(QWidget* window);
// Before a batch window closes by the user's hand (its Close, Esc, the close
// box, a restore or the program's end closing it): rows with work
// (Batch::withWork) are not printed (BatchRun::unprinted) nor stored, those having left the
// list, so the user is asked (m.unstored, Discard or Cancel). True when the
// window may go. The program's own closing (Forms::unload, unloadSelf after
// the question) asks nothing.
bool rowsMayGo(QWidget* window, const BatchRun& run, const BatchMessages& m);
// The same before the rows go while the window stays (its Clear Data, or a
// fill that replaces them), asked in the words of question (m.unstoredClear
// or m.unstoredReplace). Cancel is the default: Enter keeps the rows.
bool rowsMayBeReplaced(QWidget* window, const BatchRun& run, const RowsQuestion& question);
bool rowsMayClose(QWidget* window, const BatchRun& run, const BatchMessages& m);
// The run's messages among them; invalid: the window's own for a row that is not valid.
BatchRun::Messages runMessages(const BatchMessages& m, QLabel* invalid);

// A batch window's starting-number box: the first free number of the
// face's account. A read that fails leaves the box with the number it
// showed (never "000001" in its place), marked unread until the user types
// in it or a read works; no row is numbered from an unread start.
class StartBox {
public:
    explicit StartBox(QLineEdit* box);
    // The first free number into the box; false with the reason when the
    // read fails (the box keeps its number, or gets back the last one it
    // showed when it was emptied).
    bool offer(QString* error = nullptr);
    // Before rows are numbered from the box: a start below 1 or unread is
    // read again; false, after saying why (unread: %1 the reason), when it
    // cannot be.
    bool ready(QLabel* unread);
    // The box holds what offer put there (or nothing): not a typed start.
    bool offered() const;

private:
    QLineEdit* m_box;
    QString m_offered;  // what offer last put into the box
    bool m_unread = false;
};

// Stores the rows under the face's account in one go, after the window's
// checks: refused, saying so (m.running), while a run of any batch window is
// printing (BatchWork); rows of amount 0 or less are refused, naming them, before the
// question is asked (No stores nothing). Says why when nothing was stored, a
// text too long named by its grid title (titles: the grid's, "|" between).
// True when stored. When numbers of the batch are recorded already, the
// first free start goes into the window's starting-number box.
// A long store shows its progress (after storeProgressAfterMs) in a modal
// box whose Cancel or Esc stops it with nothing stored; the window's events
// go on meanwhile. The box goes with the store, before any message.
inline int storeProgressAfterMs = 400;
// A failure's text whose sentence is another program's lock
// (Db::lockedText) gets locked in its place, "%1" the button to press again
// (its caption); any other text stays.
QString lockNamed(const QString& error, const QString& locked, const QString& button);
// The batch window's hold on the batch it stores (its key, and its last
// store whose commit went unanswered), held with the window (made at first
// use).
Db::UnsureWrite& unsureStoreOf(QWidget* window);

// Received rows an earlier store of the window, cut off, was found to have
// stored are asked about (m.storedBefore): only the answer stores them again.
// button: the caption of the button that stores, named when a store cut off
// is told and when another program's lock refuses it.
bool storeAndSay(const Batch::Rows& rows, BatchStore::Kind kind, const BatchMessages& m, const QString& titles,
                 QLineEdit* startBox, const QString& question, const QString& button);
