#include "data/RegisterChanges.h"

RegisterChanges& RegisterChanges::instance()
{
    // Never destroyed: a connection closed at exit still tells it.
    static auto* changes = new RegisterChanges;
    return *changes;
}

void RegisterChanges::written(int accKey, const QDate& cdate) { emit instance().changed(accKey, cdate); }
