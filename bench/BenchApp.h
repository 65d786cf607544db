#pragma once
// What the printing benchmarks run in: an offscreen QApplication (unless a
// platform is set), the settings store in a temporary folder, dialogs
// answered by the seam, and A4 paper for PDF printers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include "ui/Dialogs.h"
#include "runtime/modReg.h"

class BenchApp {
public:
    BenchApp(int& argc, char** argv) : m_app(offscreen(argc), argv)
    {
        modReg::setRoot(m_config.path());
        DialogSeam::setActive(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        benchmark::Initialize(&argc, argv);
    }
    void run()
    {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

private:
    static int& offscreen(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    QApplication m_app;
    QTemporaryDir m_config;
};
