#include "vouchers/modReport.h"

#include <QSqlDatabase>

#include "data/Db.h"
#include "data/Schema.h"

namespace modReport {

int createDsn(int request, const QString& name, const QString& dbPath, const QString& user,
              const QString& password)
{
    Q_UNUSED(request);
    Q_UNUSED(dbPath);
    Q_UNUSED(user);
    Q_UNUSED(password);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    const QSqlDatabase main = Db::main();
    if (!main.isValid())
        return 0;
    QSqlDatabase report = QSqlDatabase::cloneDatabase(main, name);
    if (Schema::engineOf(main) == Schema::Engine::SQLite) {
        report.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        report.setConnectOptions(
            QStringLiteral("connect_timeout=10;options='-c default_transaction_read_only=on'"));
    }
    report.open();
    return 0;
}

}  // namespace modReport
