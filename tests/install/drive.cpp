// Drives the installed program for the install check, the way a user would:
// a Qt "generic" plugin that the check loads into the unmodified program
// through Qt's own QT_QPA_GENERIC_PLUGINS and QT_PLUGIN_PATH. It only finds
// windows and controls by their object names, types into them and presses
// their buttons; the program knows nothing of it. It reads its task from the
// environment:
//   QUILLET_CHECK_STAGE  "first": first start, log in, create a company;
//                        "second": log in to that company, write a payment
//                        voucher through the company's template and save it
//                        as PDF, and connect the upgrade window to an older
//                        database
//   QUILLET_CHECK_OUT    folder for the voucher PDF and the reader's output
//   QUILLET_CHECK_MDB    the older database file
//   QUILLET_CHECK_READER the reader the program must start
// It prints "install-drive: ..." lines and ends the program with 0 when every
// step passed, 1 at the first failure or after two minutes.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

const QString kCompany = QStringLiteral("Install Check Ltd");
const QString kPayee = QStringLiteral("Installed Payee");

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

void say(const QString& line) { std::fprintf(stderr, "install-drive: %s\n", qPrintable(line)); }

QWidget* shown(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

template <class T>
T* control(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QString dataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

// The older-database reader, seen from outside: while it runs as a child of
// this process, its output file is linked to a name of our own, so what it
// wrote can be read after the program has removed its temporary copy.
class ChildWatch {
public:
    explicit ChildWatch(const QString& keepAs) : m_keep(keepAs.toStdString())
    {
        m_thread = std::thread([this] { run(); });
    }
    ~ChildWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QString exe() const { return QString::fromStdString(m_exe); }
    bool linked() const { return m_linked; }

private:
    static std::string readAll(const std::string& path)
    {
        std::string out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }
    // The child's target, once seen, is linked as soon as it exists: also
    // after the child has ended, until the program removes its copy.
    void run()
    {
        while (!m_stop && !m_linked) {
            if (m_target.empty())
                findChild();
            if (!m_target.empty() && link(m_target.c_str(), m_keep.c_str()) == 0)
                m_linked = true;
            usleep(500);
        }
    }
    void findChild()
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const std::string children = readAll("/proc/self/task/" + t.toStdString() + "/children");
            for (const QString& pid : QString::fromStdString(children).split(' ', Qt::SkipEmptyParts)) {
                const std::string proc = "/proc/" + pid.toStdString();
                // argv: reader, source, target
                const std::string cmd = readAll(proc + "/cmdline");
                std::vector<std::string> args;
                for (size_t at = 0; at < cmd.size();) {
                    const size_t end = cmd.find('\0', at);
                    args.push_back(cmd.substr(at, end - at));
                    at = end == std::string::npos ? cmd.size() : end + 1;
                }
                if (args.size() != 3)
                    continue;
                char exe[4096];
                const ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
                if (n > 0)
                    m_exe.assign(exe, size_t(n));
                m_target = args[2];
                return;
            }
        }
    }
    std::string m_keep;
    std::string m_exe;
    std::string m_target;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_linked{false};
    std::thread m_thread;
};

class Driver : public QObject {
public:
    Driver()
    {
        m_stage = env("QUILLET_CHECK_STAGE");
        m_out = env("QUILLET_CHECK_OUT");
        if (m_stage == QLatin1String("first"))
            firstStage();
        else
            secondStage();
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(50);
    }

private:
    struct Step {
        QString what;
        std::function<bool()> ready;  // polled until true
        std::function<void()> act;    // then run once, from the event loop
    };

    void step(const QString& what, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.push_back({what, std::move(ready), std::move(act)});
    }

    void fail(const QString& why)
    {
        if (m_done)
            return;
        m_done = true;
        say(QStringLiteral("FAIL at \"%1\": %2").arg(m_at < m_steps.size() ? m_steps[m_at].what : QString(), why));
        QCoreApplication::exit(1);
    }

    // Message boxes are answered with their first button; any message the
    // current step does not expect fails the run.
    bool answerMessages()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            const QString text = box->text();
            if (!m_expectMessage) {
                fail(QStringLiteral("unexpected message: ") + text);
                return false;
            }
            say(QStringLiteral("message: ") + text.simplified());
            m_messages << text;
            QAbstractButton* b = box->buttons().value(0);
            QTimer::singleShot(0, box, [b] {
                if (b)
                    b->click();
            });
            return false;
        }
        return true;
    }

    void tick()
    {
        if (m_done)
            return;
        if (m_clock.elapsed() > 120000) {
            fail(QStringLiteral("timed out"));
            return;
        }
        if (!answerMessages() || m_done || m_busy)
            return;
        if (m_at >= m_steps.size()) {
            if (m_inAct > 0)
                return;
            m_done = true;
            say(QStringLiteral("OK ") + m_stage);
            QCoreApplication::exit(0);
            return;
        }
        Step& s = m_steps[m_at];
        if (!s.ready())
            return;
        say(s.what);
        // From the event loop: an action that opens a modal window returns
        // only when it closes, and the timer goes on meanwhile.
        m_busy = true;
        QTimer::singleShot(0, this, [this] {
            const Step s = m_steps[m_at];
            ++m_at;
            m_busy = false;
            ++m_inAct;
            s.act();
            --m_inAct;
        });
    }

    void logIn(const QString& company)
    {
        step("the login window is shown", [] { return shown("frmLogin") != nullptr; }, [this, company] {
            QWidget* w = shown("frmLogin");
            auto* list = control<QComboBox>(w, "cmbLst");
            auto* user = control<QLineEdit>(w, "Text1");
            auto* pass = control<QLineEdit>(w, "Text2");
            if (!list || !user || !pass)
                return fail(QStringLiteral("the login controls are missing"));
            list->setEditText(company);
            user->setText(QStringLiteral("admin"));
            pass->clear();
            control<QPushButton>(w, "Command1")->click();
        });
        step("the cheque window is shown after the login", [] { return shown("frmMain") != nullptr; }, [] {});
    }

    void trigger(const char* action)
    {
        auto* a = control<QAction>(shown("frmMain"), action);
        if (!a)
            return fail(QStringLiteral("no menu item ") + QLatin1String(action));
        a->trigger();
    }

    void firstStage()
    {
        step("the first start made the database", [] { return true; }, [this] {
            if (!QFileInfo(QDir(dataDir()).filePath(QStringLiteral("Quillet.db"))).isFile())
                fail(QStringLiteral("no Quillet.db in ") + dataDir());
        });
        logIn(QStringLiteral("Default Company"));
        step("Company Details", [] { return true; }, [this] { trigger("CompDet"); });
        step("Add New", [] { return shown("frmCompLst") != nullptr; },
             [] { control<QPushButton>(shown("frmCompLst"), "Command3")->click(); });
        step("a company is saved", [] { return shown("frmCompany") != nullptr; }, [this] {
            QWidget* w = shown("frmCompany");
            control<QLineEdit>(w, "TxtName")->setText(kCompany);
            control<QCheckBox>(w, "Check1")->setChecked(true);
            control<QPushButton>(w, "Command1")->click();
        });
        step("its voucher layouts are in the data folder", [] { return shown("frmCompany") == nullptr; }, [this] {
            for (const char* f : {"Rpt/rptPV2.rpx", "Rpt/rptRV2.rpx"})
                if (!QFileInfo(QDir(dataDir()).filePath(QLatin1String(f))).isFile())
                    return fail(QStringLiteral("missing ") + QLatin1String(f));
        });
    }

    // The cheque a voucher is written for; the register would get it from
    // the cheque window, which this check has no need to go through.
    bool addCheque()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("install-drive"));
        db.setDatabaseName(QDir(dataDir()).filePath(QStringLiteral("Quillet.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        bool ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.prepare(QStringLiteral("INSERT INTO tblAccount (compAutokey, bankCode, AccBank, active) "
                                            "VALUES (2, 'IC', 'IC-1', '1')")) &&
             q.exec();
        const QVariant acc = q.lastInsertId();
        ok = ok && q.prepare(QStringLiteral(
                       "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, cno, "
                       "userAutokey, amtRec, status, sec) VALUES (?, 2, ?, ?, ?, 1234.5, 'IC-1', 7, 2, 0, "
                       "'Printed', '0')"));
        if (ok) {
            q.addBindValue(acc);
            q.addBindValue(kPayee);
            q.addBindValue(QDateTime::currentDateTime());
            q.addBindValue(QDate::currentDate());
            ok = q.exec();
        }
        if (!ok)
            say(QStringLiteral("cheque not added: ") + q.lastError().text() + db.lastError().text());
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("install-drive"));
        return ok;
    }

    void secondStage()
    {
        step("a cheque of the new company", [] { return shown("frmLogin") != nullptr; }, [this] {
            if (!addCheque())
                fail(QStringLiteral("the cheque could not be added"));
        });
        logIn(kCompany);
        step("Reports", [] { return true; }, [this] { trigger("rpt"); });
        step("Create PV", [] { return shown("frmRep") != nullptr; }, [this] {
            QWidget* w = shown("frmRep");
            auto* grid = control<QTableView>(w, "FG");
            // Row 1 is the brought-forward line; the cheque follows it.
            if (!grid || grid->model()->rowCount() < 2)
                return fail(QStringLiteral("the register does not list the cheque"));
            grid->setCurrentIndex(grid->model()->index(1, 3));
            control<QPushButton>(w, "Command12")->click();
        });
        step("Save the voucher", [] { return shown("frmPV") != nullptr; },
             [] { control<QPushButton>(shown("frmPV"), "cmd")->click(); });
        step("Save as PDF", [] { return shown("frmReport") != nullptr; },
             [] { control<QPushButton>(shown("frmReport"), "cmdPdf")->click(); });
        step("the PDF's name", [] { return fileDialog() != nullptr; }, [this] {
            QFileDialog* d = fileDialog();
            // Typed into the name box and confirmed, as a user does.
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!name || !buttons)
                return fail(QStringLiteral("the file dialog has no name box"));
            name->setText(QDir(m_out).filePath(QStringLiteral("voucher.pdf")));
            QTimer::singleShot(0, d, [buttons] { buttons->button(QDialogButtonBox::Save)->click(); });
        });
        step("the voucher is written", [this] { return QFileInfo(QDir(m_out).filePath("voucher.pdf")).size() > 0; },
             [] { shown("frmReport")->close(); });
        step("Upgrade Data", [] { return true; }, [this] { trigger("upData"); });
        step("connect to the older database", [] { return shown("frmUpgrade") != nullptr; }, [this] {
            QWidget* w = shown("frmUpgrade");
            control<QLineEdit>(w, "txtPath")->setText(env("QUILLET_CHECK_MDB"));
            const QString kept = QDir(m_out).filePath(QStringLiteral("reader-output.sqlite"));
            ChildWatch watch(kept);
            // The sample has none of the older program's tables, so the window
            // says it cannot use the file; what counts here is the reader.
            m_expectMessage = true;
            control<QPushButton>(w, "Command2")->click();
            watch.stop();
            m_expectMessage = false;
            if (watch.exe() != env("QUILLET_CHECK_READER"))
                return fail(QStringLiteral("the reader started was \"%1\"").arg(watch.exe()));
            if (!watch.linked())
                return fail(QStringLiteral("the reader's output was not seen"));
            // What it wrote holds the older database's tables.
            QStringList tables;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("install-read"));
                db.setDatabaseName(kept);
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                if (db.open())
                    tables = db.tables();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("install-read"));
            if (!tables.contains(QStringLiteral("Customers")) || !tables.contains(QStringLiteral("Orders")))
                return fail(QStringLiteral("the reader's output holds ") + tables.join(QLatin1Char(',')));
            say(QStringLiteral("the reader %1 read %2 tables").arg(watch.exe()).arg(tables.size()));
        });
    }

    static QFileDialog* fileDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    QString m_stage, m_out;
    std::vector<Step> m_steps;
    size_t m_at = 0;
    int m_inAct = 0;  // actions still running (inside a modal window they opened)
    bool m_done = false, m_busy = false, m_expectMessage = false;
    QStringList m_messages;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

}  // namespace

class InstallDrivePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drive.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("installdrive"), Qt::CaseInsensitive) == 0 ? new Driver : nullptr;
    }
};

#include "drive.moc"
