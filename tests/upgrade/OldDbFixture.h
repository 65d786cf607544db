#pragma once
// Older databases for the upgrade tests: the real Access samples beside the
// tests, SQLite files built from statements, and a stand-in for the Access
// reader's child program.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "upgrade/OldDatabase.h"

namespace OldDbFixture {

inline QString sampleFile(const char* name)
{
    // The compiler may name this file relative to the build's tests folder,
    // which sits beside the program folder.
    const QString here = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests"))
                             .filePath(QStringLiteral(__FILE__));
    return QFileInfo(here).dir().filePath(QStringLiteral("access/") + QString::fromUtf8(name));
}

// Writes a SQLite file from the statements.
inline void build(const QString& path, const QStringList& statements)
{
    const QString conn = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

// A shell script standing in for the child program.
inline QString script(const QTemporaryDir& dir, const char* name, const char* body)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\n") + body + "\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Puts another child program (and time limit) in for the scope.
class ReaderSwap {
public:
    explicit ReaderSwap(const QString& program, int seconds = 60) : m_old(MdbOldDatabase::limits())
    {
        MdbOldDatabase::limits().program = program;
        MdbOldDatabase::limits().seconds = seconds;
    }
    ~ReaderSwap() { MdbOldDatabase::limits() = m_old; }

private:
    MdbOldDatabase::Limits m_old;
};

}  // namespace OldDbFixture
