// A backup or a restore of the live databases in a process of its own, for
// the tests that kill it, at random moments and at its marks. The data
// folder comes from QUILLET_DATA_DIR, the configuration from
// QUILLET_CONFIG_DIR.
//
//   backup_child backup <set folder> [pause [mark]]
//   backup_child restore <set Quillet.db> [pause [mark]]
//
// With "pause" it stops at a mark of its work, writes the mark's name on its
// standard output and waits to be killed: "between" (the default) just
// before the second switch, "switch" just before the first, "check" as a
// restore starts checking its copies, "step" as a restore starts writing a
// live database. It writes "done" when the command has finished.

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <string>

#include <sqlite3.h>

#include "upgrade/BackupRules.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    if (argc > 3 && std::strcmp(argv[3], "pause") == 0) {
        static const std::string mark = argc > 4 ? argv[4] : "between";
        // Says where it is and waits to be killed.
        static const auto stop = [](const char* here) {
            if (mark != here)
                return;
            std::printf("%s\n", here);
            std::fflush(stdout);
            for (;;)
                ::pause();
        };
        BackupRules::setSwitchSeam([](int n) { stop(n == 0 ? "switch" : "between"); });
        BackupRules::setCheckSeam([](const QString&) { stop("check"); });
        BackupRules::setStepSeam([](sqlite3_backup* b) {
            stop("step");
            return sqlite3_backup_step(b, -1);
        });
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    BackupRules::Problem p;
    if (mode == QLatin1String("backup")) {
        p = BackupRules::writeSet(target);
    } else if (mode == QLatin1String("restore")) {
        const QString picture = BackupRules::pictureSource(target);
        p = BackupRules::restoreSet(target, QFileInfo::exists(picture) ? picture : QString());
    } else {
        return 2;
    }
    if (p) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(p.file), qPrintable(p.detail));
        return 1;
    }
    std::fputs("done\n", stdout);
    return 0;
}
