#pragma once
// What a process holds in memory, read from /proc: this test program's own
// ("self") or a server process's (the test cluster runs on this machine).

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "data/Db.h"

// A field of a process's /proc status in kB ("VmRSS", "VmHWM"); -1 when the
// process is gone.
inline long processKb(const QString& process, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(process));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Resets a process's peak mark (VmHWM) to what it holds now.
inline bool resetPeak(const QString& process)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(process));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The server process of a connection, its peak mark reset; 0 when it
// could not be reset.
inline int peakReset(const QSqlDatabase& db)
{
    const int pid = Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
    return pid > 0 && resetPeak(QString::number(pid)) ? pid : 0;
}

inline long statusKb(const char* field) { return processKb(QStringLiteral("self"), field); }

// How far the process's resident size rose above where it stood while `run`
// ran: the peak mark is reset first.
inline long residentGrowthKb(const std::function<void()>& run)
{
    const long before = statusKb("VmRSS");
    const bool reset = resetPeak(QStringLiteral("self"));
    run();
    return (reset ? statusKb("VmHWM") : statusKb("VmRSS")) - before;
}
