#pragma once
// Another desk in the middle of making or updating the tables (server only):
// a connection of its own to the main database, holding the program's schema
// lock in an open transaction. Once asked to, it commits its work while this
// desk's start asks whether to wait on, and the start waits on.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "app/Module1.h"
#include "data/Db.h"
#include "data/MainMod.h"
#include "data/SchemaUpdates.h"

class SchemaLockDesk {
public:
    SchemaLockDesk()
    {
        m_db = QSqlDatabase::cloneDatabase(Db::main(), kName);
        m_held = m_db.open();
        m_query.emplace(m_db);
        m_held = m_held && m_query->exec("BEGIN") && m_query->exec("SELECT pg_advisory_xact_lock(22928568764622196)");
    }
    ~SchemaLockDesk()
    {
        // The program's own question again.
        Module1::installHooks();
        m_query.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    SchemaLockDesk(const SchemaLockDesk&) = delete;
    SchemaLockDesk& operator=(const SchemaLockDesk&) = delete;

    bool held() const { return m_held; }
    QString error() const { return m_query ? m_query->lastError().text() : QString(); }
    // The desk's work is an update of the tables, as the program marks one.
    bool markUpdating() { return SchemaUpdates::markUpdating(m_db); }
    // A statement of the desk's work, inside its transaction.
    bool run(const QString& sql) { return m_query->exec(sql); }
    // From now on the start's question is answered "wait on"; at the first
    // one the desk commits.
    void commitWhenAsked()
    {
        MainMod::setSchemaBusyHandler([this](MainMod::SchemaWait) {
            if (++m_asked == 1)
                m_query->exec("COMMIT");
            return true;
        });
    }
    int asked() const { return m_asked; }

private:
    static inline const QString kName = QStringLiteral("schema-lock-desk");
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_query;
    bool m_held = false;
    int m_asked = 0;
};
