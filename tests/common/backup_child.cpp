// A backup or a restore of the live databases in a process of its own, for
// the tests that kill it at random moments. The data folder comes from
// QUILLET_DATA_DIR, the configuration from QUILLET_CONFIG_DIR.
//
//   backup_child backup <set folder> [pause]
//   backup_child restore <set Quillet.db> [pause]
//
// With "pause" it stops just before the second switch, writes "between" on
// its standard output and waits to be killed. It writes "done" when the
// command has finished.

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "upgrade/BackupRules.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    if (argc > 3 && std::strcmp(argv[3], "pause") == 0)
        BackupRules::setSwitchSeam([](int n) {
            if (n != 1)
                return;
            std::fputs("between\n", stdout);
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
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
