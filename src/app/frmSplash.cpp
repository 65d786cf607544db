/*
 * Builds a borderless, fixed-size splash window centred on the primary screen, whose green strip
 * grows 40 twips on every 1 ms tick of Timer2 from construction. On activation it sets the date
 * formats, loads frmMdi without showing it, creates the report data source and readies its reader,
 * then starts Timer1's 2000 ms hand-over before running the schema checks. Timer1_Timer and the
 * activation share m_inActivate and m_handOverPending: a hand-over that fires while a check's
 * message is open is put off and run once the checks end. A failed check ends the program instead.
 */
#include "app/frmSplash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "app/MainWindows.h"
#include "app/Module1.h"
#include "kit/WindowSetup.h"
#include "app/frmMdi.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaUpdates.h"
#include "runtime/modReg.h"
#include "reportread/ReaderHost.h"
#include "vouchers/modReport.h"

using WindowSetup::placeTwips;

namespace {
const QColor kGreen(0, 128, 0);

void fill(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
}  // namespace

frmSplash::frmSplash(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QApplication::applicationDisplayName());
    // Borderless, no taskbar button.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // The window is 7140 by 3315 twips; Label3, at top 2880 with height 435, reaches exactly its
    // bottom edge.
    setFixedSize(WindowSetup::twipsToPixels(7140), WindowSetup::twipsToPixels(3315));
    fill(this, Qt::white);

    auto label = [this](const char* name, int left, int top, int width, int height, const QString& text) {
        auto* l = WindowSetup::addControl<QLabel>(this, QString::fromLatin1(name), left, top, width, height, text);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    Image1 = label("Image1", 240, 360, 6660, 1320, QApplication::applicationDisplayName());
    QFont big = Image1->font();
    big.setPointSize(28);
    big.setBold(true);
    Image1->setFont(big);
    Image1->setAlignment(Qt::AlignCenter);
    Label1 = label("Label1", 240, 1800, 4095, 255, QStringLiteral("Version 10.5 (Multi Language)"));
    Label2 = label("Label2", 5280, 1800, 1620, 255, QStringLiteral("Version 3.0"));
    Label3 = label("Label3", 0, 2880, 7140, 435, QString());
    fill(Label3, kGreen);
    // Timer2_Timer repeats this placement with the new width, keeping left 0, top 2400 and height
    // 135.
    Label6 = label("Label6", 0, 2400, m_label6Width, 135, QString());
    fill(Label6, kGreen);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmSplash::Timer2_Timer);
    Timer2->start();

    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    FormEvents::onActivate(this, [this] { Form_Activate(); });
}

void frmSplash::Form_Activate()
{
    m_inActivate = true;
    gDateFmt = QStringLiteral("dd-MM-yyyy");
    Forms::get<frmMdi>();  // loaded, not shown
    QCoreApplication::processEvents();
    gChqDateFmt = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"),
                                     QStringLiteral("dFormat"));
    modReport::createDsn(4, Db::kReport, MainMod::getDbPath(), QStringLiteral("admin"), QString());
    Reports::readyReader(Db::kReport);
    // The hand-over counts from here, whatever the checks are doing then.
    Timer1->start();
    // The && stops at the first check that returns false, so no later check runs once the program
    // is closing.
    const bool goesOn = Check1() && Check2() && Check4() && Check5() && Check6();
    m_inActivate = false;
    if (!goesOn) {
        // No main window opens without the update a check waited for.
        Timer1->stop();
        Module1::endProgram();
        return;
    }
    // Timer1 fired during the checks and was stopped there, so the hand-over runs now; otherwise
    // Timer1 is still counting and calls it itself.
    if (m_handOverPending)
        Timer1_Timer();
}

void frmSplash::Timer1_Timer()
{
    // Stopped first, so each start of Timer1 attempts the hand-over once.
    Timer1->stop();
    if (m_inActivate) {
        // A check's message is still open inside the activation: the main
        // windows wait for its answer, which may close the program.
        m_handOverPending = true;
        return;
    }
    // Stops the strip growing before the splash closes.
    Timer2->stop();
    // The main windows first, so the program always has a window open.
    MainWindows::showAfterSplash();
    close();
}

void frmSplash::Timer2_Timer()
{
    // Each tick adds 40 twips: after 10 ticks the strip is 615 + 400 = 1015 twips wide.
    m_label6Width += 40;
    placeTwips(Label6, 0, 2400, m_label6Width, 135);
}

bool frmSplash::Check1() { return SchemaUpdates::check(2); }
bool frmSplash::Check2() { return SchemaUpdates::check(3); }
bool frmSplash::Check4() { return SchemaUpdates::check(4); }
bool frmSplash::Check5() { return SchemaUpdates::check(5); }
bool frmSplash::Check6() { return SchemaUpdates::check(6); }
