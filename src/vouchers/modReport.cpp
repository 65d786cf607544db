#include "vouchers/modReport.h"

#include <QDir>
#include <QSqlDatabase>

#include "data/Db.h"
#include "data/MainMod.h"
#include "data/SchemaCatalogue.h"
#include "ui/Dialogs.h"
#include "reportguard/reading/QueryStop.h"
#include "runtime/ErrorDetail.h"
#include "vouchers/VoucherText.h"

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
        // The server looks after a reading's client from the session's first
        // statement: it keeps the first interval it was given until that runs out.
        report.setConnectOptions(Db::serverOptions(
            {QStringLiteral("default_transaction_read_only=on"),
             QStringLiteral("client_connection_check_interval=%1").arg(Reports::kClientCheckMs)}));
    }
    // Never opened by the desk: each reading's own process opens it as
    // registered here, so the desk holds no idle session of it.
    return 0;
}

QString failureText(const QString& file, const QString& reason)
{
    // The reason ends the message's sentence, whoever worded it; a detail
    // it carries stays apart.
    const Db::Told told = Db::splitDetail(reason);
    QString why = told.text.trimmed();
    if (!why.isEmpty() && !why.endsWith(u'.') && !why.endsWith(u'?') && !why.endsWith(u'!'))
        why += u'.';
    return Db::withDetail(VoucherText::message(QStringLiteral("modReport"), QStringLiteral("lblFailed"),
                                               QStringLiteral("The report %1 cannot be shown:\n%2"))
                              .arg(QDir::toNativeSeparators(file), why),
                          told.detail);
}

namespace {
bool refuse(const QString& file, const QString& reason)
{
    gCrReport.reset();
    MsgBox(failureText(file, reason), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

// Reasons come as "file: why"; the message names the file itself.
QString why(const QString& file, const QString& error)
{
    const QString prefix = QDir::toNativeSeparators(file) + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}
}  // namespace

std::shared_ptr<Reports::Report> loadTemplate(const QString& file)
{
    auto report = std::make_shared<Reports::Report>();
    QString error;
    if (file.isEmpty() || !report->load(file, &error)) {
        refuse(file, file.isEmpty() ? QStringLiteral("not a file of the report folder") : why(file, error));
        return nullptr;
    }
    return report;
}

bool runTemplate(Reports::Report& report)
{
    QString error;
    if (!report.run(&error))
        return refuse(report.path(), error);
    return true;
}

bool openReport(const QString& file, const QString& formula, const QVariantList& values, int amountDecimals,
                const QList<ControlText>& texts)
{
    gCrReport.reset();
    // No caller selects records by formula; the template's own query rules.
    if (!formula.trimmed().isEmpty())
        return refuse(file, QStringLiteral("a record selection formula is not supported"));
    std::shared_ptr<Reports::Report> report = loadTemplate(file);
    if (!report)
        return false;
    QString error;
    if (!report->setParameters(values, &error))
        return refuse(file, error);
    report->setAmountDecimals(amountDecimals);
    for (const ControlText& t : texts)
        report->setText(t.section, t.name, t.text);
    if (!runTemplate(*report))
        return false;
    gCrReport = report;
    return true;
}

QString templatePath(const QString& folder, const QString& fileName)
{
    return MainMod::templateFile(folder, fileName);
}

}  // namespace modReport
