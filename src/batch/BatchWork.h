#pragma once
// The batch work of one desk that must never overlap on the window's
// connection: a print run records each leaf in a transaction of its own,
// and a store writes all its rows in one transaction while the events turn
// (its progress). A run's tick inside a store would record its leaf into
// the store's transaction, and the store's rollback would take the leaf
// with it. So no store starts while a run of any batch window is printing,
// and a run's ticks wait, printing nothing, while a transaction is open on
// the window's connection (BatchRun::tick).

#include <QSet>

class BatchWork {
public:
    // A run from its start to its end, in whichever window.
    static void runStarted(const void* run);
    static void runEnded(const void* run);
    static bool printing();

private:
    static QSet<const void*> s_runs;
};
