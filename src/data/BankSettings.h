#pragma once
// Print-settings rows (tblBankSettings): the template row (key 1) and the
// copy made from it for an account that gets its first design.

#include <QSqlDatabase>
#include <QString>

namespace BankSettings {

// Adds the settings row of account accKey as a copy of the template row.
// Returns false with no row added when there is no template row (error stays
// empty) or when the database refuses the row (error says why).
bool copyFromTemplate(const QSqlDatabase& db, int accKey, QString* error = nullptr);

}  // namespace BankSettings
