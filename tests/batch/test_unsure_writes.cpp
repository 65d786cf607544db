// A write whose commit's answer was lost, in every way a window writes: it
// answers only a Save of its own record, outlives the window that made it,
// is told truly, and never keeps a Save from going on for good. Through the
// forwarding relay, on the server (where a commit can go unanswered).

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

#include "../vouchers/VoucherDb.h"
#include "Relay.h"
#include "app/Module1.h"
#include "batch/BatchStore.h"
#include "data/unsure/UnsureWrite.h"
#include "data/unsure/UnsureTexts.h"
#include "data/unsure/WriteKey.h"
#include "kit/KeptWritesFile.h"
#include "print/ChequeRecord.h"
#include "register/ChequeRecords.h"
#include "runtime/ErrorDetail.h"
#include "vouchers/ChequeVoucher.h"
#include "vouchers/VoucherRecords.h"
#include "ui/Dialogs.h"
#include "workspace/EntryRules.h"

namespace {

// What a window's write gave: stored, or the message the window shows alone.
struct Tried {
    bool ok = false;
    QString message;  // the text the user reads (its detail apart)
    bool told = false;
    bool asked = false;  // a question stood before anything was stored again
};

// One window's write: record 1 or 2 (two different records), record 1 as
// first entered or edited; the rows of a record stored; how the user is
// told of record 1 as stored.
struct Path {
    const char* name;
    QString button;
    std::function<Tried(Db::UnsureWrite&, int record, bool edited)> write;
    std::function<int(int record)> stored;
    QString described;
    bool edits = true;  // whether the window can edit what it wrote
    // Whether a correction found to follow a stored write is saved over it
    // (a voucher: its cheque's one), told so, rather than refused.
    bool overwrites = false;
    // Whether the window's record can be typed in another way that stores
    // the same (amounts, names, rows in another order).
    bool retypes = true;
};

class UnsureWrites : public VoucherDb {
protected:
    void SetUp() override
    {
        VoucherDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        acc = addAccount(1, "100");  // "HSB-1"
        cheque[1] = addCheque(1, acc, 100);
        cheque[2] = addCheque(1, acc, 200, 0, QStringLiteral("BRAVO"));
        Db::forgetKept();  // another test's database had its own
    }

    QList<Path> paths()
    {
        QList<Path> out;
        // The face's Save (a cheque under its account's number).
        out << Path{"the face's Save", "Save",
                    [this](Db::UnsureWrite& h, int record, bool edited) {
                        PreparedCheque::Cheque c;
                        c.accKey = acc;
                        c.compKey = 1;
                        c.bank = "HSB-1";
                        c.party = record == 1 ? "ECHO CORP" : "FOXTROT";
                        c.odate = c.cdate = QDate(2025, 5, 2);
                        c.amount = record == 1 ? (edited ? 555 : 500) : 20;
                        c.cno = 500 + record;
                        QString error;
                        bool asked = false;
                        // The user cancels when asked about a taken number.
                        const NumberedCheque::Ask cancel = [&asked](qint64, qint64) -> std::optional<bool> {
                            asked = true;
                            return std::nullopt;
                        };
                        const NumberedCheque::Result r = PreparedCheque::save(Db::main(), c, &error, cancel, &h);
                        return Tried{r.outcome == NumberedCheque::Outcome::Stored, Db::splitDetail(error).text, r.told,
                                     asked};
                    },
                    [](int record) { return count("SELECT count(*) FROM tblChequeDet WHERE cno = ?", {500 + record}); },
                    "The cheque 000501 to ECHO CORP for 500.00",
                    true,
                    false};
        for (const auto kind : {VoucherRecords::Kind::Payment, VoucherRecords::Kind::Receipt})
            out << Path{kind == VoucherRecords::Kind::Payment ? "the payment voucher" : "the receipt voucher", "Save",
                        [this, kind](Db::UnsureWrite& h, int record, bool edited) {
                            VoucherRecords::Voucher v;
                            v.number = record == 1 ? "00001" : "00002";
                            v.bank = "HSBC";
                            v.chequeNo = "000123";
                            v.amount = edited ? "155" : retyped ? "100.00" : "100";
                            v.party = retyped ? "alpha" : "ALPHA";
                            v.chequeDate = QDate(2024, 3, 15);
                            v.voucherDate = QDate(2024, 3, 16);
                            const VoucherRecords::Outcome o =
                                VoucherRecords::save(Db::main(), kind, 1, cheque[record], v,
                                                     {{"B1", "", "Paper", retyped ? "100.0" : v.amount}}, "100", &h);
                            return Tried{o.result == VoucherRecords::Result::Saved, Db::splitDetail(o.detail).text,
                                         h.spoke()};
                        },
                        [this, kind](int record) {
                            return count(QStringLiteral("SELECT count(*) FROM %1 WHERE chkAutokey = ?")
                                             .arg(VoucherRecords::tables(kind).voucher),
                                         {cheque[record]});
                        },
                        kind == VoucherRecords::Kind::Payment
                            ? "The voucher 00001 of the cheque 000123 to ALPHA for 100.00"
                            : "The voucher 00001 of the cheque 000123 from ALPHA for 100.00",
                        true,
                        true,
                        true};
        out << Path{"the cheque with its voucher", "Save",
                    [this](Db::UnsureWrite& h, int record, bool edited) {
                        ChequeVoucher::Entry e;
                        e.voucherNo = record == 1 ? "00011" : "00012";
                        e.voucherDate = QDate(2025, 3, 6);
                        e.chequeNo = record == 1 ? "000058" : "000059";
                        e.chequeDate = QDate(2025, 3, 7);
                        e.bank = retyped ? "HSB-1" : "hsb-1";
                        e.payee = retyped ? "Alpha" : "ALPHA";
                        e.being = edited ? "RENT APRIL" : "RENT MARCH";
                        e.lines = {{"B1", "05-03-2025", "Rent", retyped ? "125.50" : "125.5"}};
                        e.amount = retyped ? "125.50" : "125.5";
                        const ChequeVoucher::Outcome o =
                            ChequeVoucher::save(Db::main(), 1, 1, "Admin", 0, e, false, &h);
                        return Tried{o.result == ChequeVoucher::Result::Saved, Db::splitDetail(o.detail).text,
                                     h.spoke()};
                    },
                    [](int record) { return count("SELECT count(*) FROM tblChequeDet WHERE cno = ?", {57 + record}); },
                    "The cheque 000058 to ALPHA for 125.50"};
        for (const auto kind : {BatchStore::Kind::Issued, BatchStore::Kind::Received})
            out << Path{kind == BatchStore::Kind::Issued ? "the issued batch" : "the received batch",
                        kind == BatchStore::Kind::Issued ? "Just Add To PDC" : "Add to Received",
                        [this, kind](Db::UnsureWrite& h, int record, bool edited) {
                            h.button = kind == BatchStore::Kind::Issued ? "Just Add To PDC" : "Add to Received";
                            Batch::Rows rows;
                            // Edited: the first row's amount; typed again:
                            // the rows in another order, as written otherwise.
                            for (int i = 0; i < 2; ++i)
                                rows << Batch::Row{"1",  "01-03-2024",
                                                   blankFirstPayee && i == 0 ? "" : retyped ? " payee " : "Payee",
                                                   "10-04-2024", "",
                                                   Batch::chequeNo(600 + 10 * record + i), "R",
                                                   edited && i == 0 ? "11.00" : retyped ? "10" : "10.00", ""};
                            if (blankFirstPayee)
                                rows[0][Batch::Payee] = QString();  // stored as NULL
                            if (retyped)
                                std::reverse(rows.begin(), rows.end());
                            const BatchStore::Outcome o =
                                BatchStore::store(Db::main(), rows, kind, {acc, "HSB-1", 1, 1}, {}, &h);
                            return Tried{o.ok, Db::splitDetail(o.error).text, o.told, !o.storedBefore.isEmpty()};
                        },
                        // Batches stored: each has two rows.
                        [kind](int record) {
                            return count(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE cno >= ? AND cno <= ? "
                                                        "AND amtRec %1 0")
                                             .arg(kind == BatchStore::Kind::Issued ? "=" : ">"),
                                         {600 + 10 * record, 601 + 10 * record}) /
                                   2;
                        },
                        "The batch of 2 cheques numbered 000610 to 000611"};
        out << Path{"the saved batches' Add", "&Add",
                    [](Db::UnsureWrite& h, int record, bool) {
                        h.button = "&Add";
                        QString error;
                        const BatchStore::Added a =
                            BatchStore::add(Db::main(), 1, "TEAM", record == 1 ? "ALPHA" : "BRAVO", &error, &h);
                        return Tried{a == BatchStore::Added::Added, Db::splitDetail(error).text, h.spoke()};
                    },
                    [](int record) {
                        return count("SELECT count(*) FROM tblbatchmain WHERE partyname = ?",
                                     {record == 1 ? "ALPHA" : "BRAVO"});
                    },
                    "ALPHA was added to the batch TEAM",
                    false,
                    false};
        return out;
    }

    // The writes of the windows the table above leaves out: a printed
    // leaf's record and the register's Receive and Add.
    QList<Path> morePaths()
    {
        QList<Path> out;
        out << Path{"a printed leaf's record", "Save",
                    [this](Db::UnsureWrite& h, int record, bool edited) {
                        PrintEngine::FaceSnapshot face;
                        face.accountKey = acc;
                        face.accountName = "HSB-1";
                        face.payee.text = record == 1 ? "ECHO CORP" : "FOXTROT";
                        face.amount = edited ? 777 : 700;
                        face.figures.text = QString::number(*face.amount);
                        face.cno = QString::number(700 + record);
                        face.chequeDate = QDate(2025, 5, 2);
                        face.recordHold = h;  // the leaf's, as the face holds it
                        QString error;
                        NumberedCheque::Result r;
                        const bool ok = PrintEngine::recordPrinted(face, &error, &r);
                        h = face.recordHold;
                        return Tried{ok, Db::splitDetail(error).text, r.told};
                    },
                    [](int record) { return count("SELECT count(*) FROM tblChequeDet WHERE cno = ?", {700 + record}); },
                    "The cheque 000701 to ECHO CORP for 700.00"};
        for (const bool received : {true, false})
            out << Path{received ? "the register's Receive" : "the register's Add", "Save",
                        [this, received](Db::UnsureWrite& h, int record, bool edited) {
                            Register::ChequeEntry e;
                            e.accKey = acc;
                            e.bank = "HSB-1";
                            e.party = record == 1 ? "ECHO CORP" : "FOXTROT";
                            e.cdate = QDate(2025, 5, 2);
                            e.amount = edited ? 800 : 750;
                            e.cno = (received ? 800 : 900) + record;
                            e.status = received ? "Received" : "Prepared";
                            QString error;
                            bool taken = false;
                            const int key =
                                received ? Register::addReceived(Db::main(), {1, 1, true}, e, e.cdate, &error, &h)
                                         : Register::addIssued(Db::main(), {1, 1, true}, e, e.cdate, &error, false,
                                                               &taken, &h);
                            return Tried{key > 0, Db::splitDetail(error).text, h.spoke(), taken};
                        },
                        [received](int record) {
                            return count(QStringLiteral("SELECT count(*) FROM tblChequeDet WHERE cno = ? AND amtRec %1 0")
                                             .arg(received ? ">" : "="),
                                         {(received ? 800 : 900) + record});
                        },
                        received ? "The received cheque 000801 from ECHO CORP for 750.00"
                                 : "The cheque 000901 to ECHO CORP for 750.00"};
        return out;
    }

    // Record 1 written while the commit's answer is lost and the server
    // cannot be asked: told it may have been stored.
    void writeUnknown(TestSupport::Relay& relay, const Path& p, Db::UnsureWrite& h, bool reachesServer = true)
    {
        const int cuts = relay.cuts;
        if (reachesServer)
            relay.cutAfterNextCommit();
        else
            relay.cutBeforeNextCommit();
        relay.refuse(true);
        const Tried t = p.write(h, 1, false);
        relay.refuse(false);
        EXPECT_EQ(relay.cuts, cuts + 1);
        EXPECT_FALSE(t.ok);
        EXPECT_TRUE(t.told);
        EXPECT_EQ(t.message, Db::unknownText(p.button));
        EXPECT_TRUE(h.pending());
    }

    // A write key the database holds, as a stored write leaves it.
    static QString storedKey()
    {
        const QString key = Db::newWriteKey();
        Db::Transaction tx(Db::main());
        bool refused = false;
        EXPECT_TRUE(Db::storeWriteKey(Db::main(), key, &refused));
        EXPECT_TRUE(tx.commit());
        return key;
    }
    // An earlier run's kept file of one cheque, kept under key on database.
    static QByteArray keptCheque(const QString& key, const QString& database, const QString& described)
    {
        return QJsonDocument(QJsonArray{QJsonObject{
                                 {"key", key}, {"database", database}, {"record", "cheque 1 9"}, {"described", described}}})
            .toJson();
    }

    int acc = 0;
    int cheque[3] = {};
    // Record 1 typed in another way that stores the same.
    bool retyped = false;
    // A batch whose first row has no payee (stored as NULL).
    bool blankFirstPayee = false;
};

// (a) Another record saved in the same window is written as its own and
// told stored; the earlier one is stored once.
TEST_P(UnsureWrites, AnotherRecordSavedInTheSameWindowIsStoredAsItsOwn)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Path& p : paths()) {
        SCOPED_TRACE(p.name);
        Db::UnsureWrite h;
        writeUnknown(*relay, p, h);
        const Tried other = p.write(h, 2, false);
        EXPECT_TRUE(other.ok) << other.message.toStdString();
        EXPECT_EQ(p.stored(2), 1);
        EXPECT_EQ(p.stored(1), 1) << "the earlier one, stored by the server once";
        EXPECT_EQ(Db::keptUnknown(), 0);
    }
}

// (b) The same record edited: the register's holding is told in one
// sentence, the edit is not saved, nothing is stored twice; the Save after
// that is the same work under the same key, refused by it and told so (or,
// for received rows found stored, asked before they are stored twice).
TEST_P(UnsureWrites, TheSameRecordEditedIsToldWhatTheRegisterHolds)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Path& p : paths()) {
        if (!p.edits)
            continue;
        SCOPED_TRACE(p.name);
        Db::UnsureWrite h;
        writeUnknown(*relay, p, h);
        const Tried edited = p.write(h, 1, true);
        if (p.overwrites) {
            // Saved over the stored one, and so is the next press.
            EXPECT_TRUE(edited.ok);
            EXPECT_EQ(edited.message, Db::correctedOverText(p.described));
            EXPECT_TRUE(p.write(h, 1, true).ok);
            EXPECT_EQ(p.stored(1), 1);
            continue;
        }
        EXPECT_FALSE(edited.ok);
        EXPECT_TRUE(edited.told);
        EXPECT_EQ(edited.message, Db::storedBeforeText(p.described));
        EXPECT_EQ(edited.message, p.described + " was stored before the connection was lost; your changes are not "
                                                "saved.");
        EXPECT_EQ(p.stored(1), 1);
        EXPECT_FALSE(h.pending());

        const Tried again = p.write(h, 1, true);
        EXPECT_FALSE(again.ok);
        if (!again.asked)
            EXPECT_EQ(again.message, Db::storedBeforeText(p.described));
        EXPECT_EQ(p.stored(1), 1);
    }
}

// (c) The window closed while it could not be told, the work entered again
// in a new window once the server answers: found stored, stored once.
TEST_P(UnsureWrites, TheSameWorkEnteredAgainInANewWindowIsStoredOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    EXPECT_EQ(Db::closedUnknownText(), "What you last saved in this window may have been stored, which the server "
                                       "could not tell yet: Quillet asks it at the next Save or start and tells you "
                                       "then.");
    for (const Path& p : paths()) {
        SCOPED_TRACE(p.name);
        {
            Db::UnsureWrite closing;
            writeUnknown(*relay, p, closing);
            closing.release();  // the window goes; the data layer keeps its write
        }
        EXPECT_EQ(Db::keptUnknown(), 1);
        Db::UnsureWrite fresh;
        const Tried again = p.write(fresh, 1, false);
        EXPECT_TRUE(again.ok) << again.message.toStdString();
        EXPECT_FALSE(again.told);
        EXPECT_EQ(p.stored(1), 1);
        EXPECT_EQ(Db::keptUnknown(), 0);
        // Not stored by the server, the same work is written anew.
        Db::UnsureWrite lost;
        ASSERT_TRUE(p.write(lost, 2, false).ok);
        EXPECT_EQ(p.stored(2), 1);
    }
}

// A kept write asked about on another server (another database, as after
// Test Connection) is kept for its own, and answers the Save that repeats
// it once back there. Names and bill amounts are compared as the register
// compares them: "alpha" is ALPHA and 125.50 is 125.5.
TEST_P(UnsureWrites, AWriteAskedElsewhereIsSettledOnItsOwnServerWithValuesComparedAsStored)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const auto entry = [](const QString& payee, const QString& lineAmount) {
        ChequeVoucher::Entry e;
        e.voucherNo = "00011";
        e.voucherDate = QDate(2025, 3, 6);
        e.chequeNo = "000058";
        e.chequeDate = QDate(2025, 3, 7);
        e.bank = "hsb-1";
        e.payee = payee;
        e.being = "RENT";
        e.lines = {{"B1", "05-03-2025", "Rent", lineAmount}};
        e.amount = "125.5";
        return e;
    };
    Db::UnsureWrite h;
    relay->cutAfterNextCommit();
    relay->refuse(true);
    ChequeVoucher::Outcome o = ChequeVoucher::save(Db::main(), 1, 1, "Admin", 0, entry("ALPHA", "125.5"), false, &h);
    relay->refuse(false);
    ASSERT_TRUE(h.pending()) << o.detail.toStdString();
    {
        const QStringList hp = qEnvironmentVariable("QUILLET_TEST_PG").split(':');
        QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "elsewhere");
        other.setHostName(hp.value(0));
        other.setPort(hp.value(1).toInt());
        other.setDatabaseName("postgres");
        other.setUserName("postgres");
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        Db::settleKept(other);
        other.close();
    }
    QSqlDatabase::removeDatabase("elsewhere");
    EXPECT_EQ(Db::keptUnknown(), 1);
    o = ChequeVoucher::save(Db::main(), 1, 1, "Admin", 0, entry(" alpha", "125.50"), false, &h);
    EXPECT_EQ(o.result, ChequeVoucher::Result::Saved) << o.detail.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = ?", {58}), 1);
    EXPECT_EQ(Db::keptUnknown(), 0);
}

// (e) The same record typed again in another way that stores the same
// (amounts as numbers at the record's decimals, names as the register
// compares them, a batch's rows in another order) is that record: found
// stored, it is this Save, stored once.
TEST_P(UnsureWrites, TheSameRecordTypedAnotherWayIsFoundStored)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Path& p : paths()) {
        if (!p.retypes)
            continue;
        SCOPED_TRACE(p.name);
        Db::UnsureWrite h;
        writeUnknown(*relay, p, h);
        retyped = true;
        const Tried again = p.write(h, 1, false);
        retyped = false;
        EXPECT_TRUE(again.ok) << again.message.toStdString();
        EXPECT_FALSE(again.told);
        EXPECT_EQ(p.stored(1), 1);
        EXPECT_EQ(Db::keptUnknown(), 0);
    }
}

// Every path, its commit's answer lost with the server taking connections
// at once or refusing them a while: then pressed three more times, changed
// once in between. One record, and no message says otherwise.
TEST_P(UnsureWrites, ThreeMorePressesAfterALostAnswerLeaveOneRecord)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const bool refused : {false, true}) {
        for (const Path& p : paths()) {
            SCOPED_TRACE(p.name);
            SCOPED_TRACE(refused ? "connections refused a while" : "connections taken at once");
            ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblChequeDet WHERE CAutokey NOT IN (?, ?)",
                                 {cheque[1], cheque[2]}));
            for (const char* table : {"tblPV", "tblRV", "tblPVDet", "tblRVDet", "tblbatchmain"})
                ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("DELETE FROM %1").arg(table)));
            Db::forgetKept();
            Db::UnsureWrite h;
            relay->cutAfterNextCommit();
            relay->refuse(refused);
            const Tried first = p.write(h, 1, false);
            relay->refuse(false);
            EXPECT_FALSE(first.message.contains("not stored")) << first.message.toStdString();
            EXPECT_EQ(p.stored(1), 1) << "the server made the commit";
            for (const bool edited : {false, true, false}) {
                const Tried again = p.write(h, 1, edited);
                EXPECT_FALSE(again.message.contains("register")) << again.message.toStdString();
                EXPECT_EQ(p.stored(1), 1) << (edited ? "edited" : "as sent") << ": " << again.message.toStdString();
            }
        }
    }
}

// Every write a user may repeat, its commit made and its answer cut while
// the server is out of reach a moment (pressed again meanwhile, it may have
// been stored, as said); then the desk forgets what it kept
// (a kept file that could not be written, a restart that reads it as
// another database's), and the same window presses twice more, as sent and
// changed: the database refuses the work's key, told stored before (with
// "your changes are not saved" when changed), never asked whether to store
// it again; one record.
TEST_P(UnsureWrites, TwoMorePressesAfterTheDeskForgotALostAnswerAreRefusedByTheWorksKey)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Path& p : paths() + morePaths()) {
        SCOPED_TRACE(p.name);
        Db::forgetKept();
        Db::UnsureWrite h;
        writeUnknown(*relay, p, h);
        ASSERT_EQ(p.stored(1), 1) << "the server made the commit";
        // Pressed while out of reach again: it may have been stored, as said.
        relay->refuse(true);
        relay->dropCarried();
        const Tried during = p.write(h, 1, false);
        relay->refuse(false);
        EXPECT_FALSE(during.ok);
        EXPECT_EQ(during.message, Db::unknownText(p.button));
        Db::forgetKept();
        for (const bool edited : {false, true}) {
            const bool changed = edited && p.edits;
            const Tried again = p.write(h, 1, changed);
            if (changed && p.overwrites) {
                EXPECT_TRUE(again.ok);
                EXPECT_EQ(again.message, Db::correctedOverText(p.described));
                EXPECT_EQ(p.stored(1), 1);
                continue;
            }
            EXPECT_FALSE(again.ok);
            EXPECT_TRUE(again.told);
            EXPECT_FALSE(again.asked);
            EXPECT_EQ(again.message, changed ? Db::storedBeforeText(p.described) : Db::storedOnceText(p.described));
            EXPECT_EQ(p.stored(1), 1);
        }
    }
}

// A new window saving the same record with other values while the first
// Save of it cannot be told yet is that work, not new work: told it may
// have been stored, nothing written; once the server answers, told what
// the register holds, the changes not saved; one record. (A leaf printed
// anew is another leaf, recorded as such under its printed number.)
TEST_P(UnsureWrites, ANewWindowSavingTheSameRecordWhileItIsUnknownTakesUpItsKey)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Path& p : paths() + morePaths().mid(1)) {
        if (!p.edits)
            continue;
        SCOPED_TRACE(p.name);
        Db::forgetKept();
        {
            Db::UnsureWrite closing;
            writeUnknown(*relay, p, closing);
            closing.release();  // the window goes
        }
        relay->refuse(true);
        relay->dropCarried();
        Db::UnsureWrite fresh;
        const Tried unknown = p.write(fresh, 1, true);
        relay->refuse(false);
        EXPECT_FALSE(unknown.ok);
        EXPECT_EQ(unknown.message, Db::unknownText(p.button));
        const Tried answered = p.write(fresh, 1, true);
        EXPECT_EQ(answered.ok, p.overwrites);
        EXPECT_EQ(answered.message,
                  p.overwrites ? Db::correctedOverText(p.described) : Db::storedBeforeText(p.described));
        EXPECT_EQ(p.stored(1), 1);
    }
}

// On either engine: a batch stored under the window's key (a copy of the
// hold made while the store ran stands for a window whose answer was lost
// to the desk), the desk's memory forgotten: pressed twice more, the
// database refuses the key and nothing is stored again.
TEST_P(UnsureWrites, AStoredBatchPressedAgainUnderItsKeyIsRefusedOnEitherEngine)
{
    int from = 650;
    for (const auto kind : {BatchStore::Kind::Issued, BatchStore::Kind::Received}) {
        Batch::Rows rows;
        for (int i = 0; i < 2; ++i)
            rows << Batch::Row{"1", "01-03-2024", "Payee", "10-04-2024", "", Batch::chequeNo(from + i), "R", "10.00", ""};
        Db::UnsureWrite h, window;
        const BatchStore::Progress copy = [&](int written, int total) {
            if (written == total)
                window = h;
            return true;
        };
        ASSERT_TRUE(BatchStore::store(Db::main(), rows, kind, {acc, "HSB-1", 1, 1}, copy, &h).ok);
        Db::forgetKept();
        for (int press = 0; press < 2; ++press) {
            const BatchStore::Outcome again = BatchStore::store(Db::main(), rows, kind, {acc, "HSB-1", 1, 1}, {}, &window);
            EXPECT_FALSE(again.ok);
            EXPECT_TRUE(again.told);
            EXPECT_EQ(again.error, Db::storedOnceText(QStringLiteral("The batch of 2 cheques numbered %1 to %2")
                                                          .arg(Batch::chequeNo(from), Batch::chequeNo(from + 1))));
        }
        EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno >= ? AND cno <= ?", {from, from + 1}), 2);
        from += 10;
    }
}

// The database's own word: a key stored is refused a second time and
// answered stored; one never stored is answered not stored and leaves
// nothing behind.
TEST_P(UnsureWrites, AKeyIsStoredOnceAndAnsweredByTheDatabase)
{
    const QString key = Db::newWriteKey();
    EXPECT_EQ(key.size(), 32);
    EXPECT_NE(key, Db::newWriteKey());
    QString why;
    EXPECT_EQ(Db::askWriteKey(Db::main(), key, &why), Db::KeyAnswer::NotStored) << why.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey WHERE wkey = ?", {key}), 0) << "asking stores nothing";
    {
        Db::Transaction tx(Db::main());
        bool refused = true;
        ASSERT_TRUE(Db::storeWriteKey(Db::main(), key, &refused));
        EXPECT_FALSE(refused);
        ASSERT_TRUE(tx.commit());
    }
    {
        Db::Transaction tx(Db::main());
        bool refused = false;
        EXPECT_FALSE(Db::storeWriteKey(Db::main(), key, &refused));
        EXPECT_TRUE(refused);
    }
    EXPECT_EQ(Db::askWriteKey(Db::main(), key, &why), Db::KeyAnswer::Stored) << why.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey WHERE wkey = ?", {key}), 1);
    // Old keys go, but those still kept.
    const QString kept = Db::newWriteKey();
    ASSERT_TRUE(Db::exec(Db::main(), "INSERT INTO tblWriteKey (wkey, made) VALUES (?, ?)",
                         {kept, QDate::currentDate().addDays(-440)}));
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblWriteKey SET made = ? WHERE wkey = ?",
                         {QDate::currentDate().addDays(-401), key}));
    ASSERT_TRUE(Db::purgeWriteKeys(Db::main(), {kept}, &why)) << why.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey WHERE wkey = ?", {key}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey WHERE wkey = ?", {kept}), 1);
}

// A key whose commit a second connection holds open: the question waits
// within its bound and says it cannot tell yet, never "not stored"; once
// that commit lands, stored.
TEST_P(UnsureWrites, AKeyWhoseCommitIsHeldOpenCannotBeToldYet)
{
    QUILLET_SERVER_ONLY();
    const QStringList hp = qEnvironmentVariable("QUILLET_TEST_PG").split(':');
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "holder");
        other.setHostName(hp.value(0));
        other.setPort(hp.value(1).toInt());
        other.setDatabaseName(Db::main().databaseName());
        other.setUserName("postgres");
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        const QString key = Db::newWriteKey();
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN"));
        ASSERT_TRUE(q.prepare("INSERT INTO tblWriteKey (wkey, made) VALUES (?, CURRENT_DATE)"));
        q.addBindValue(key);
        ASSERT_TRUE(q.exec());
        QString why;
        EXPECT_EQ(Db::askWriteKey(Db::main(), key, &why), Db::KeyAnswer::Unknown);
        EXPECT_TRUE(why.contains("lock timeout")) << why.toStdString();
        ASSERT_TRUE(q.exec("COMMIT"));
        EXPECT_EQ(Db::askWriteKey(Db::main(), key, &why), Db::KeyAnswer::Stored) << why.toStdString();
        other.close();
    }
    QSqlDatabase::removeDatabase("holder");
}

// A received batch found stored is remembered however found: at the start,
// from the kept file, after its window closed unknown; or at its next press
// in its run, which the kept file keeps too. After a restart (the kept file
// read back) a window opened again asks about its rows, changed or not, and
// stores them only on Store Them Again.
TEST_P(UnsureWrites, AReceivedBatchFoundStoredIsAskedAboutInEveryWindowAndAfterARestart)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const Path p = paths().at(5);
    ASSERT_EQ(QString(p.name), "the received batch");
    for (const bool foundInTheRun : {false, true}) {
        SCOPED_TRACE(foundInTheRun ? "found at its next press" : "found at the start");
        ASSERT_TRUE(Db::exec(Db::main(), "DELETE FROM tblChequeDet WHERE cno >= 600"));
        Db::forgetKept();
        QByteArray saved;
        Db::setKeptSaver([&](const QByteArray& kept, QString*) {
        saved = kept;
        return true;
    });
        {
            Db::UnsureWrite closing;
            writeUnknown(*relay, p, closing);
            if (foundInTheRun)
                EXPECT_TRUE(p.write(closing, 1, false).ok) << "found stored: this press";
            closing.release();
        }
        Db::setKeptSaver({});
        ASSERT_FALSE(saved.isEmpty());
        Db::forgetKept();  // the program ends; the next start reads the file
        ASSERT_EQ(Db::restoreKept(saved), foundInTheRun ? 0 : 1);
        EXPECT_EQ(Db::tellKept(Db::main()),
                  foundInTheRun ? QStringList()
                                : QStringList{p.described + ", which the server could not tell before, was stored."});
        Db::UnsureWrite reopened;
        for (const bool edited : {false, true}) {
            const Tried again = p.write(reopened, 1, edited);
            EXPECT_FALSE(again.ok);
            EXPECT_TRUE(again.asked) << again.message.toStdString();
            EXPECT_EQ(p.stored(1), 1);
        }
        // Store Them Again.
        Batch::Rows rows;
        for (int i = 0; i < 2; ++i)
            rows << Batch::Row{"1", "01-03-2024", "Payee", "10-04-2024", "", Batch::chequeNo(610 + i), "R", "11.00", ""};
        const BatchStore::Outcome again =
            BatchStore::store(Db::main(), rows, BatchStore::Kind::Received, {acc, "HSB-1", 1, 1}, {}, &reopened, true);
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_EQ(p.stored(1), 2);
    }
}

QUILLET_ENGINES(UnsureWrites);

// Writes an earlier run kept, read back at the start, each asked by its
// key and told once: one stored, one not stored; one of another database
// stays kept, untold; one of an earlier version, which kept no key, is told
// to be looked for; a key shaped otherwise is never bound nor run.
TEST_P(UnsureWrites, WritesKeptByAnEarlierRunAreToldOnceAtTheStart)
{
    QUILLET_SERVER_ONLY();
    QString why;
    const QString here = Db::databaseIdentity(Db::main(), &why);
    ASSERT_TRUE(here.contains(" mark ")) << here.toStdString() << why.toStdString();
    const QString today = Db::scalar(Db::main(), "SELECT CURRENT_DATE").toDate().toString(Qt::ISODate);
    const auto kept = [&](const QString& database, const QString& key, const QString& described) {
        return QJsonObject{{"key", key},         {"database", database},   {"made", today},
                           {"record", "cheque 1 5"}, {"values", QJsonArray{}}, {"described", described}};
    };
    const QString stored = Db::newWriteKey(), notStored = Db::newWriteKey(), elsewhere = Db::newWriteKey(),
                  earlier = Db::newWriteKey(), otherMark = Db::newWriteKey();
    for (const QString& key : {stored, earlier}) {
        Db::Transaction tx(Db::main());
        bool refused = false;
        ASSERT_TRUE(Db::storeWriteKey(Db::main(), key, &refused));
        ASSERT_TRUE(tx.commit());
    }
    // As an earlier version kept it: the database by its name alone, undated.
    QJsonObject earlierFormat = kept(here.section(" mark ", 0, 0), earlier, "The cheque 000004 to ECHO for 4.00");
    earlierFormat.remove("made");
    // The same name, another database (another mark).
    const QString elsewhereSameName = here.section(" mark ", 0, 0) + " mark " + Db::newWriteKey();
    const qint64 rows = Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblCompMain").toLongLong();
    QJsonObject old{{"transaction", "1234"}, {"server", here}, {"described", "The cheque 000007 to ECHO for 7.00"}};
    ASSERT_EQ(Db::restoreKept(QJsonDocument(QJsonArray{kept(here, stored, "The cheque 000005 to ECHO for 5.00"),
                                                       kept(here, notStored, "The cheque 000006 to ECHO for 6.00"),
                                                       kept("database elsewhere", elsewhere, "The cheque 000008"),
                                                       kept(here, "x'); DELETE FROM tblCompMain; --", "A forged one"),
                                                       old, earlierFormat,
                                                       kept(elsewhereSameName, otherMark, "The cheque 000003")})
                                  .toJson()),
              5);
    const QStringList told = Db::tellKept(Db::main());
    EXPECT_EQ(told, (QStringList{Db::foundLostText("A forged one"),
                                 Db::foundLostText("The cheque 000007 to ECHO for 7.00"),
                                 "The cheque 000005 to ECHO for 5.00, which the server could not tell before, was "
                                 "stored.",
                                 "The cheque 000006 to ECHO for 6.00, which the server could not tell before, was not "
                                 "stored: enter it again.",
                                 "The cheque 000004 to ECHO for 4.00, which the server could not tell before, was "
                                 "stored."}));
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblCompMain").toLongLong(), rows);
    EXPECT_TRUE(Db::tellKept(Db::main()).isEmpty()) << "told once";
    EXPECT_EQ(Db::keptUnknown(), 2) << "the other databases', kept for their own";
    EXPECT_EQ(Db::keptKeys(), (QStringList{stored, elsewhere, earlier, otherMark}))
        << "the stored ones wait for the Save that repeats them";
    EXPECT_TRUE(Db::exitUnknownText().contains("The cheque 000008\n"));
    EXPECT_TRUE(Db::exitUnknownText().contains("The cheque 000003"));
}

// A kept write the start could not ask is told once, by the first Save
// that learns its outcome, through the teller, whichever record it saves.
TEST_P(UnsureWrites, AKeptWriteTheStartCouldNotAskIsToldByTheSaveThatLearnsIt)
{
    QString why;
    const QString here = Db::databaseIdentity(Db::main(), &why);
    ASSERT_FALSE(here.isEmpty()) << why.toStdString();
    QStringList told;
    Db::setKeptTeller([&](const QStringList& outcomes) { told += outcomes; });
    ASSERT_EQ(Db::restoreKept(keptCheque(storedKey(), here, "The cheque 000009 to ECHO for 9.00")), 1);
    const Path p = paths().at(0);  // the face's Save, of another record
    Db::UnsureWrite h;
    EXPECT_TRUE(p.write(h, 2, false).ok);
    p.write(h, 2, false);  // a second Save tells nothing more
    Db::setKeptTeller({});
    EXPECT_EQ(told, QStringList{"The cheque 000009 to ECHO for 9.00, which the server could not tell before, was "
                                "stored."});
}

// What a Save learns of a write whose window went is told in a box once the
// Save's transaction has ended: a batch store turns the events inside its
// transaction (its progress), and a box up there would hold the account's
// lock while the user reads it (the server ends a session left idle in a
// transaction, the store with it). The store stores its rows; the box
// comes after.
TEST_P(UnsureWrites, WhatAStoreLearnsOfAnotherWriteIsToldOnlyAfterItsTransaction)
{
    QString why;
    const QString here = Db::databaseIdentity(Db::main(), &why);
    ASSERT_FALSE(here.isEmpty()) << why.toStdString();
    Module1::tellKeptWrites();  // as the start leaves it: the program's teller
    const auto noTeller = qScopeGuard([] { Db::setKeptTeller({}); });
    const QString described = "The cheque 000009 to ECHO for 9.00";
    ASSERT_EQ(Db::restoreKept(keptCheque(storedKey(), here, described)), 1);
    QList<bool> toldInsideAWrite;
    DialogSeam::onMessage([&](const QString& text) {
        if (text == Db::foundStoredText(described))
            toldInsideAWrite << Db::writeOpen();
    });
    Batch::Rows rows;
    for (int i = 0; i < 2; ++i)
        rows << Batch::Row{"1", "01-03-2024", "Payee", "10-04-2024", "", Batch::chequeNo(640 + i), "R", "10.00", ""};
    int turns = 0;
    const BatchStore::Outcome o = BatchStore::store(
        Db::main(), rows, BatchStore::Kind::Received, {acc, "HSB-1", 1, 1}, [&](int, int) {
            ++turns;
            QCoreApplication::processEvents();  // as the window's progress does
            return true;
        });
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_GT(turns, 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno IN (640, 641) AND amtRec > 0"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(toldInsideAWrite.size(), 1, kWindowWaitMs);
    EXPECT_FALSE(toldInsideAWrite[0]);
}

// The kept file cannot be written (here its folder cannot be made, as on
// a full disk or a folder the desk may not write): a write whose outcome
// is unknown is told so by its Save, its window's closing and Exit, each
// naming it, and none promises that the next start asks.
TEST_P(UnsureWrites, AWriteTheKeptFileCannotTakeIsToldSoNamingIt)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = dir.filePath("blocked/UnsureWrites.json");
    Db::setKeptSaver([&](const QByteArray& saved, QString* why) { return KeptWritesFile::write(file, saved, why); });
    const auto noSaver = qScopeGuard([] { Db::setKeptSaver({}); });
    // Each names the file, and where the work can be seen: a batch's
    // member is in no register.
    const QHash<QString, QString> seen{{"the face's Save", "look for it in the register"},
                                       {"the saved batches' Add", "look for it in Create Batch, among the batch's members"}};
    for (const Path& p : paths()) {
        if (!seen.contains(p.name))
            continue;
        SCOPED_TRACE(p.name);
        Db::forgetKept();
        Db::UnsureWrite h;
        relay->cutAfterNextCommit();
        relay->refuse(true);
        const Tried t = p.write(h, 1, false);
        relay->refuse(false);
        ASSERT_FALSE(t.ok);
        EXPECT_TRUE(t.message.startsWith(Db::unknownText(p.button) + " ")) << t.message.toStdString();
        for (const QString& told : {t.message, h.closedText(), Db::exitUnknownText()}) {
            EXPECT_TRUE(told.contains("could not be kept for the next start")) << told.toStdString();
            EXPECT_TRUE(told.contains(p.described)) << told.toStdString();
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file))) << told.toStdString();
            EXPECT_TRUE(told.contains(seen[p.name])) << told.toStdString();
            EXPECT_FALSE(told.contains("next start asks")) << told.toStdString();
            EXPECT_FALSE(told.contains("at the next Save or start")) << told.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(file));
        ASSERT_TRUE(Db::reopen(Db::main()));  // as the next Save would
    }
}

// Rows found stored are kept with the database they were found on: another
// database's received batch of the same account, numbers and drawers is
// stored without a question; on their own database they are asked about.
TEST_P(UnsureWrites, RowsFoundStoredOnAnotherDatabaseAreNotAskedAboutHere)
{
    QString why;
    const QString here = Db::databaseIdentity(Db::main(), &why);
    ASSERT_FALSE(here.isEmpty()) << why.toStdString();
    const Path p = paths().at(5);
    ASSERT_EQ(QString(p.name), "the received batch");
    const QJsonArray rows{QString("received %1 610 payee").arg(acc), QString("received %1 611 payee").arg(acc)};
    for (const QString& database : {here, QString("database elsewhere mark 0123")}) {
        SCOPED_TRACE(database.toStdString());
        Db::forgetKept();
        ASSERT_EQ(Db::restoreKept(QJsonDocument(QJsonArray{QJsonObject{{"record", QString("batch received %1").arg(acc)},
                                                                        {"database", database},
                                                                        {"rows found", rows}}})
                                      .toJson()),
                  0);
        Db::UnsureWrite h;
        const Tried t = p.write(h, 1, false);
        const bool ours = database == here;
        EXPECT_EQ(t.asked, ours);
        EXPECT_EQ(t.ok, !ours) << t.message.toStdString();
        EXPECT_EQ(p.stored(1), ours ? 0 : 1);
    }
}

// A kept file of a megabyte that is no file this program wrote (a list of
// rows found far past any batch, one key many times) is read at the start
// in time linear in its size: within a ceiling far above that and far
// below what a read whose work grows with the square of its rows takes
// (about a minute). What it holds is kept within bounds.
TEST_P(UnsureWrites, ADamagedKeptFileOfAMegabyteIsReadWithoutHoldingTheStart)
{
    QJsonArray found;
    for (int i = 0; i < 104000; ++i)
        found.append(QString::number(100000 + i));
    QJsonArray all{QJsonObject{{"record", "batch received 1"}, {"rows found", found}}};
    const QString key = Db::newWriteKey();
    for (int i = 0; i < 500; ++i)
        all.append(QJsonObject{{"key", key}, {"database", "database elsewhere"}});
    const QByteArray bytes = QJsonDocument(all).toJson(QJsonDocument::Compact);
    ASSERT_LE(bytes.size(), KeptWritesFile::kMaxBytes);
    ASSERT_GT(bytes.size(), KeptWritesFile::kMaxBytes * 9 / 10);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Db::restoreKept(bytes), 1) << "one key, however often";
    EXPECT_LT(clock.elapsed(), 10000);
    const QStringList kept = Db::rowsFound(Db::main(), "batch received 1");
    EXPECT_EQ(kept.size(), 5000) << "the newest, within the bound";
    EXPECT_EQ(kept.value(kept.size() - 1), found.last().toString());
}

// A kept file cut short is told once and logged; nothing of it is kept.
TEST_P(UnsureWrites, AKeptFileCutShortIsToldOnce)
{
    const QByteArray whole = QJsonDocument(QJsonArray{QJsonObject{{"key", Db::newWriteKey()}, {"database", "x"}}}).toJson();
    EXPECT_EQ(Db::restoreKept(whole.left(whole.size() / 2)), 0);
    const QStringList told = Db::tellKept(Db::main());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("What Quillet kept of writes the server could not tell could not be read ("))
        << told[0].toStdString();
    EXPECT_TRUE(Db::tellKept(Db::main()).isEmpty());
}

// Another desk starts while writes this desk kept wait to be asked: it
// removes old keys, as every start does, keeping none of these. Then this
// desk starts and asks them. The key of a write a month old is still
// there: told stored; a write sent more than 400 days ago, whose key went
// after its days, cannot be told any more (never "not stored"); one sent
// two days ago and never stored is not stored. Keys are dated and removed
// by the server's day.
TEST_P(UnsureWrites, KeptWritesAMonthOldAreToldStoredAndThoseOlderThanTheirKeysCannotBeToldAnyMore)
{
    QString why;
    const QString here = Db::databaseIdentity(Db::main(), &why);
    ASSERT_FALSE(here.isEmpty()) << why.toStdString();
    const QDate today = GetParam() == TestSupport::Engine::PostgreSQL
                            ? Db::scalar(Db::main(), "SELECT CURRENT_DATE").toDate()
                            : QDate::currentDate();
    const QString monthOld = Db::newWriteKey(), tooOld = Db::newWriteKey(), recent = Db::newWriteKey(),
                  lastDay = Db::newWriteKey(), pastDays = Db::newWriteKey();
    for (const auto& [key, age] : {std::pair{monthOld, 45}, std::pair{lastDay, 399}, std::pair{pastDays, 401}})
        ASSERT_TRUE(Db::exec(Db::main(), "INSERT INTO tblWriteKey (wkey, made) VALUES (?, ?)",
                             {key, today.addDays(-age)}));
    // Another desk's start.
    ASSERT_TRUE(Db::purgeWriteKeys(Db::main(), {}, &why)) << why.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey WHERE wkey IN (?, ?)", {monthOld, lastDay}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblWriteKey WHERE wkey = ?", {pastDays}), 0);
    const auto kept = [&](const QString& key, int age, const QString& described) {
        return QJsonObject{{"key", key},
                           {"database", here},
                           {"made", today.addDays(-age).toString(Qt::ISODate)},
                           {"record", "cheque 1 5"},
                           {"described", described}};
    };
    // Kept by the version before keys were dated, and not there: its age is
    // not known, so none is claimed.
    QJsonObject undated = kept(Db::newWriteKey(), 0, "The cheque 000003 to ECHO for 3.00");
    undated.remove("made");
    ASSERT_EQ(Db::restoreKept(QJsonDocument(QJsonArray{kept(monthOld, 45, "The cheque 000045 to ECHO for 45.00"),
                                                       kept(tooOld, 401, "The cheque 000401 to ECHO for 1.00"),
                                                       kept(recent, 2, "The cheque 000002 to ECHO for 2.00"),
                                                       undated})
                                  .toJson()),
              4);
    EXPECT_EQ(Db::tellKept(Db::main()),
              (QStringList{"The cheque 000045 to ECHO for 45.00, which the server could not tell before, was stored.",
                           "The cheque 000401 to ECHO for 1.00, which the server could not tell before, was sent too "
                           "long ago to be told any more: look for it in the register.",
                           "The cheque 000002 to ECHO for 2.00, which the server could not tell before, was not "
                           "stored: enter it again.",
                           "The cheque 000003 to ECHO for 3.00, which the server could not tell before, may not have "
                           "been stored: look for it in the register."}));
    EXPECT_EQ(Db::keptUnknown(), 0);
}

// A write whose connection died (the network dropped it) before anything
// else was read on it: the write opens it again and its commit's answer is
// lost, the server out of reach after. What is kept names the database it
// went to, with its mark. A copy of that database under another name (its
// mark and all) is never asked, nor the database once it holds another
// mark; the database itself, its mark back, answers by the key: stored.
TEST_P(UnsureWrites, AKeptWriteWhoseConnectionDiedFirstRecordsItsDatabaseAndNoCopyIsAsked)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    QString why;
    const QString here = Db::databaseIdentity(Db::main(), &why);
    ASSERT_TRUE(here.contains(" mark ")) << here.toStdString() << why.toStdString();
    const QString mark = Db::scalar(Db::main(), "SELECT mark FROM tblDbMark").toString();
    QByteArray saved;
    Db::setKeptSaver([&](const QByteArray& kept, QString*) {
        saved = kept;
        return true;
    });
    const Path p = paths().at(0);  // the face's Save
    Db::UnsureWrite h;
    relay->dropCarried();
    relay->cutAfterNextCommit(true);
    const Tried t = p.write(h, 1, false);
    relay->refuse(false);
    Db::setKeptSaver({});
    ASSERT_EQ(relay->cuts, 1);
    ASSERT_TRUE(h.pending()) << t.message.toStdString();
    const QJsonArray keptNow = QJsonDocument::fromJson(saved).array();
    ASSERT_EQ(keptNow.size(), 1) << saved.toStdString();
    EXPECT_EQ(keptNow[0].toObject().value("database").toString(), here);

    const QString copyName = Db::main().databaseName() + "_copy";
    const QStringList hp = qEnvironmentVariable("QUILLET_TEST_PG").split(':');
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(copyName)));
    ASSERT_TRUE(QSqlQuery(Db::main()).exec(QStringLiteral("CREATE DATABASE %1").arg(copyName)));
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase("QPSQL", "copy");
        copy.setHostName(hp.value(0));
        copy.setPort(hp.value(1).toInt());
        copy.setDatabaseName(copyName);
        copy.setUserName("postgres");
        ASSERT_TRUE(copy.open()) << copy.lastError().text().toStdString();
        // A copy taken before the write: the tables, the same mark, no key.
        for (const char* table : {"tblWriteKey", "tblDbMark"})
            ASSERT_TRUE(QSqlQuery(copy).exec(
                Schema::createStatement(*Schema::findTable(table), Schema::Engine::PostgreSQL)));
        ASSERT_TRUE(Db::exec(copy, "INSERT INTO tblDbMark (mark) VALUES (?)", {mark}));
        Db::settleKept(copy);
        EXPECT_EQ(Db::keptUnknown(), 1) << "the copy is never asked";
        EXPECT_EQ(Db::scalar(copy, "SELECT count(*) FROM tblWriteKey").toInt(), 0);
        copy.close();
    }
    QSqlDatabase::removeDatabase("copy");
    EXPECT_TRUE(Db::exec(Db::main(), QStringLiteral("DROP DATABASE %1").arg(copyName)));

    // The database's mark decides, read as the connection opens.
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblDbMark SET mark = ?", {Db::newWriteKey()}));
    ASSERT_TRUE(Db::reopen(Db::main()));
    Db::settleKept(Db::main());
    EXPECT_EQ(Db::keptUnknown(), 1) << "another mark, another database";
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblDbMark SET mark = ?", {mark}));
    ASSERT_TRUE(Db::reopen(Db::main()));
    Db::settleKept(Db::main());
    EXPECT_EQ(Db::keptUnknown(), 0);
    const Tried again = p.write(h, 1, false);
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(p.stored(1), 1);
}

// A received batch whose first row has no payee (stored as NULL), its
// commit's answer lost: found stored, and pressed again it is asked about,
// never stored twice.
TEST_P(UnsureWrites, ABatchWithABlankFirstPayeeIsFoundStored)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    blankFirstPayee = true;
    const Path p = paths().at(5);  // the received batch
    ASSERT_EQ(QString(p.name), "the received batch");
    Db::UnsureWrite h;
    writeUnknown(*relay, p, h);
    ASSERT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = 610 AND party IS NULL"), 1);
    const Tried found = p.write(h, 1, false);
    EXPECT_TRUE(found.ok) << found.message.toStdString();
    EXPECT_FALSE(found.told);
    const Tried again = p.write(h, 1, false);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.asked) << "the rows found stored are asked about";
    EXPECT_EQ(p.stored(1), 1) << "two rows";
}

// A login that may not call the functions an identity could be read with
// (the WAL's, revoked from PUBLIC as a hardened server may) saves a cheque.
TEST_P(UnsureWrites, ALoginWithoutTheWalFunctionsSavesACheque)
{
    QUILLET_SERVER_ONLY();
    const auto dropRole = [] {
        if (Db::scalar(Db::main(), "SELECT COUNT(*) FROM pg_roles WHERE rolname = 'quillet_nowal'").toInt() > 0) {
            Db::exec(Db::main(), "DROP OWNED BY quillet_nowal");
            Db::exec(Db::main(), "DROP ROLE quillet_nowal");
        }
    };
    dropRole();
    ASSERT_TRUE(Db::exec(Db::main(), "CREATE ROLE quillet_nowal LOGIN"));
    struct GivenBack {
        std::function<void()> drop;
        ~GivenBack()
        {
            Db::exec(Db::main(), "GRANT EXECUTE ON FUNCTION pg_walfile_name(pg_lsn), pg_current_wal_lsn(), "
                                 "txid_current_if_assigned(), txid_status(bigint) TO PUBLIC");
            QSqlDatabase::removeDatabase("nowal");
            drop();
        }
    } givenBack{dropRole};
    for (const char* sql : {"GRANT USAGE ON SCHEMA public TO quillet_nowal",
                            "GRANT ALL ON ALL TABLES IN SCHEMA public TO quillet_nowal",
                            "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO quillet_nowal",
                            "REVOKE EXECUTE ON FUNCTION pg_walfile_name(pg_lsn), pg_current_wal_lsn(), "
                            "txid_current_if_assigned(), txid_status(bigint) FROM PUBLIC",
                            "REVOKE EXECUTE ON FUNCTION pg_control_system() FROM PUBLIC"})
        ASSERT_TRUE(Db::exec(Db::main(), sql)) << sql;
    {
        const QStringList hp = qEnvironmentVariable("QUILLET_TEST_PG").split(':');
        QSqlDatabase login = QSqlDatabase::addDatabase("QPSQL", "nowal");
        login.setHostName(hp.value(0));
        login.setPort(hp.value(1).toInt());
        login.setDatabaseName(Db::main().databaseName());
        login.setUserName("quillet_nowal");
        ASSERT_TRUE(login.open()) << login.lastError().text().toStdString();
        ASSERT_FALSE(Db::scalar(login, "SELECT has_function_privilege('pg_walfile_name(pg_lsn)', 'EXECUTE')").toBool());
        PreparedCheque::Cheque c;
        c.accKey = acc;
        c.compKey = 1;
        c.bank = "HSB-1";
        c.party = "ECHO CORP";
        c.odate = c.cdate = QDate(2025, 5, 2);
        c.amount = 500;
        c.cno = 777;
        QString error;
        const NumberedCheque::Result r = PreparedCheque::save(login, c, &error);
        EXPECT_EQ(r.outcome, NumberedCheque::Outcome::Stored) << error.toStdString();
        // Its keys are asked and answered by the table alone.
        const QString key = Db::newWriteKey();
        QString why;
        EXPECT_EQ(Db::askWriteKey(login, key, &why), Db::KeyAnswer::NotStored) << why.toStdString();
        {
            Db::Transaction tx(login);
            bool refused = false;
            ASSERT_TRUE(Db::storeWriteKey(login, key, &refused, &why)) << why.toStdString();
            ASSERT_TRUE(tx.commit());
        }
        EXPECT_EQ(Db::askWriteKey(login, key, &why), Db::KeyAnswer::Stored) << why.toStdString();
        EXPECT_FALSE(Db::databaseIdentity(login).contains("system")) << "no system identifier for this login";
        login.close();
    }
    EXPECT_EQ(count("SELECT count(*) FROM tblChequeDet WHERE cno = 777"), 1);
}

// Runs alone (see tests/CMakeLists.txt): it replaces the shared server.
class ServerRestartUnsureWrites : public UnsureWrites {};

namespace {
// A command of the server's own programs, run as the server's user (as the
// test script runs its control command).
bool serverTool(const QString& line)
{
    QStringList words = QString::fromLocal8Bit(qgetenv("QUILLET_TEST_PG_CTL")).split(' ', Qt::SkipEmptyParts);
    QStringList as;
    for (const QString& w : words) {
        if (w.endsWith("/pg_ctl"))
            break;
        as << w;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start("/bin/sh", {"-c", as.join(' ') + ' ' + line});
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
}  // namespace

// The server swapped for a copy restored from a base backup taken before
// the write, under the same port: the write's key is not in the copy, so it
// is not stored there, and the next Save makes it once.
TEST_P(ServerRestartUnsureWrites, ACopyRestoredFromABackupNeverTellsTheWriteStoredWithoutItsRows)
{
    QUILLET_NEEDS_PG_CONTROL();
    // A voucher the backup holds, rewritten after it with another payee.
    const auto voucher = [this](Db::UnsureWrite& h, const QString& party) {
        VoucherRecords::Voucher v;
        v.number = "00001";
        v.bank = "HSBC";
        v.chequeNo = "000123";
        v.amount = "100";
        v.party = party;
        v.chequeDate = QDate(2024, 3, 15);
        v.voucherDate = QDate(2024, 3, 16);
        return VoucherRecords::save(Db::main(), VoucherRecords::Kind::Payment, 1, cheque[1], v,
                                    {{"B1", "", "Paper", "100"}}, "100", &h);
    };
    const auto payee = [this] {
        return Db::scalar(Db::main(), "SELECT party FROM tblPV WHERE chkAutokey = ?", {cheque[1]}).toString();
    };
    // The face's new cheque, then the voucher's rewrite, each on a copy of its own.
    for (const bool rewriting : {false, true}) {
        SCOPED_TRACE(rewriting ? "the voucher rewritten" : "the face's Save");
        Db::forgetKept();
        const auto relay = TestSupport::relayMain();
        ASSERT_TRUE(relay);
        const QString data = Db::scalar(Db::main(), "SHOW data_directory").toString();
        const QString bin = Db::scalar(Db::main(), "SELECT setting FROM pg_config WHERE name = 'BINDIR'").toString();
        ASSERT_FALSE(data.isEmpty());
        ASSERT_FALSE(bin.isEmpty());
        const QStringList hp = qEnvironmentVariable("QUILLET_TEST_PG").split(':');
        const QString backup = data + ".backup", kept = data + ".kept";
        Db::UnsureWrite first;
        ASSERT_EQ(voucher(first, "ALPHA").result, VoucherRecords::Result::Saved);
        serverTool(QStringLiteral("rm -rf %1 %2").arg(backup, kept));
        ASSERT_TRUE(serverTool(QStringLiteral("%1/pg_basebackup -h %2 -p %3 -U postgres -D %4 -X stream -c fast")
                                   .arg(bin, hp.value(0), hp.value(1), backup)));
        // The server given back whatever happens to the test.
        struct GivenBack {
            QString data, kept;
            ~GivenBack()
            {
                TestSupport::pgCtl("-w -m fast stop");
                if (QFileInfo::exists(kept))
                    serverTool(QStringLiteral("sh -c 'rm -rf %1 && mv %2 %1'").arg(data, kept));
                TestSupport::pgCtl("-w start");
            }
        } givenBack{data, kept};

        const Path p = paths().first();  // the face's Save
        Db::UnsureWrite h, rewrite;
        if (rewriting) {
            TestSupport::answerLost(*relay, [&] { voucher(rewrite, "BRAVO"); });
            ASSERT_TRUE(rewrite.pending());
            ASSERT_EQ(payee(), "BRAVO") << "the server made the rewrite";
        } else {
            writeUnknown(*relay, p, h);
            ASSERT_EQ(p.stored(1), 1) << "the server made the commit";
        }

        Db::close(Db::kMain);
        ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
        ASSERT_TRUE(serverTool(QStringLiteral("mv %1 %2").arg(data, kept)));
        ASSERT_TRUE(serverTool(QStringLiteral("mv %1 %2").arg(backup, data)));
        ASSERT_TRUE(TestSupport::pgCtl("-w start"));
        ASSERT_TRUE(TestSupport::connectThrough(*relay));
        if (!rewriting)
            EXPECT_EQ(p.stored(1), 0) << "the backup came before the write";
        EXPECT_EQ(payee(), "ALPHA") << "the backup came before the rewrite";
        if (rewriting) {
            // Its key is not in the copy: not stored, and the rewrite is made.
            const VoucherRecords::Outcome rewritten = voucher(rewrite, "BRAVO");
            EXPECT_EQ(rewritten.result, VoucherRecords::Result::Saved) << rewritten.detail.toStdString();
            EXPECT_EQ(payee(), "BRAVO");
            continue;
        }
        const Tried again = p.write(h, 1, false);
        EXPECT_TRUE(again.ok) << again.message.toStdString();
        EXPECT_EQ(p.stored(1), 1);
    }
}

// The received batch with a blank first payee, its commit made and its
// answer lost; the server stopped and started as a promoted standby starts
// (an archive recovery that ends at once, on a new timeline, every commit
// kept): the same server, asked, finds the batch stored; pressed three
// times it stays two rows, and the one sentence told was the true one.
TEST_P(ServerRestartUnsureWrites, ABatchStoredBeforeTheServerCameBackOnANewTimelineIsStoredOnce)
{
    QUILLET_NEEDS_PG_CONTROL();
    const QString data = Db::scalar(Db::main(), "SHOW data_directory").toString();
    ASSERT_FALSE(data.isEmpty());
    const auto timeline = [] {
        return Db::scalar(Db::main(), "SELECT substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8)").toString();
    };
    const QString before = timeline();
    ASSERT_FALSE(before.isEmpty());
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    blankFirstPayee = true;
    const Path p = paths().at(5);
    ASSERT_EQ(QString(p.name), "the received batch");
    Db::UnsureWrite h;
    writeUnknown(*relay, p, h);  // the one sentence: it may have been stored
    ASSERT_EQ(p.stored(1), 1) << "the server made the commit";

    ASSERT_TRUE(Db::exec(Db::main(), "ALTER SYSTEM SET restore_command = 'false'"));
    struct GivenBack {
        ~GivenBack()
        {
            TestSupport::pgCtl("-w start");
            Db::exec(Db::main(), "ALTER SYSTEM RESET restore_command");
        }
    } givenBack;
    Db::close(Db::kMain);
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    ASSERT_TRUE(serverTool(QStringLiteral("touch %1/recovery.signal").arg(data)));
    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    ASSERT_TRUE(TestSupport::connectThrough(*relay));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Db::scalar(Db::main(), "SELECT pg_is_in_recovery()").toBool(); },
                                60000));
    ASSERT_NE(timeline(), before) << "the server came back on a new timeline";
    ASSERT_EQ(p.stored(1), 1);

    const Tried found = p.write(h, 1, false);
    EXPECT_TRUE(found.ok) << found.message.toStdString();
    EXPECT_TRUE(found.message.isEmpty()) << found.message.toStdString();
    for (int press = 0; press < 2; ++press) {
        const Tried again = p.write(h, 1, false);
        EXPECT_FALSE(again.ok);
        EXPECT_TRUE(again.asked) << "the rows found stored are asked about";
        EXPECT_TRUE(again.message.isEmpty()) << again.message.toStdString();
    }
    EXPECT_EQ(p.stored(1), 1) << "two rows";
    EXPECT_EQ(Db::keptUnknown(), 0) << "nothing named at Exit";
}

// The database dumped, dropped and made again from its dump under the same
// name after the answer was lost (its keys go with it): every path asks its
// key there, finds it stored, and pressed three more times, changed once,
// stays one record.
TEST_P(ServerRestartUnsureWrites, ADumpRestoredUnderTheSameNameAnswersByTheKey)
{
    QUILLET_NEEDS_PG_CONTROL();
    const QString data = Db::scalar(Db::main(), "SHOW data_directory").toString();
    const QString bin = Db::scalar(Db::main(), "SELECT setting FROM pg_config WHERE name = 'BINDIR'").toString();
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(bin.isEmpty());
    const QStringList hp = qEnvironmentVariable("QUILLET_TEST_PG").split(':');
    const QString name = Db::main().databaseName(), dump = data + ".dump";
    const QString to = QStringLiteral("-h %1 -p %2 -U postgres").arg(hp.value(0), hp.value(1));
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    for (const Path& p : paths()) {
        SCOPED_TRACE(p.name);
        Db::forgetKept();
        Db::UnsureWrite h;
        writeUnknown(*relay, p, h);
        ASSERT_EQ(p.stored(1), 1) << "the server made the commit";
        Db::close(Db::kMain);
        ASSERT_TRUE(serverTool(QStringLiteral("%1/pg_dump %2 -Fc -f %3 %4").arg(bin, to, dump, name)));
        ASSERT_TRUE(serverTool(QStringLiteral("%1/dropdb %2 --force %3").arg(bin, to, name)));
        ASSERT_TRUE(serverTool(QStringLiteral("%1/createdb %2 %3").arg(bin, to, name)));
        ASSERT_TRUE(serverTool(QStringLiteral("%1/pg_restore %2 -d %3 %4").arg(bin, to, name, dump)));
        serverTool(QStringLiteral("rm -f %1").arg(dump));
        ASSERT_TRUE(TestSupport::connectThrough(*relay));
        const Tried found = p.write(h, 1, false);
        EXPECT_TRUE(found.ok) << found.message.toStdString();
        for (const bool edited : {true, false})
            p.write(h, 1, edited);
        EXPECT_EQ(p.stored(1), 1);
    }
}

// The kept file: one far above what a run keeps is not read (a line in the
// log says so); a link put in its place is replaced by a file of its own
// folder, and what the link points to is left as it was; a link is never read.
TEST(KeptWritesFile, AFileAboveTheBoundIsNotReadAndALinkInItsPlaceIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("UnsureWrites.json");
    {
        QFile big(file);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("[]");
        ASSERT_TRUE(big.resize(100LL * 1024 * 1024));
    }
    EXPECT_TRUE(KeptWritesFile::read(file).isEmpty());
    ASSERT_TRUE(QFile::remove(file));

    const QString target = dir.filePath("elsewhere.txt");
    {
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("left alone");
    }
    ASSERT_TRUE(QFile::link(target, file));
    KeptWritesFile::write(file, "[1]");
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(KeptWritesFile::read(file), "[1]");
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "left alone");
    KeptWritesFile::write(file, {});
    EXPECT_FALSE(QFileInfo::exists(file));
    // Nor is a link read: it is named as the reason.
    ASSERT_TRUE(QFile::link(target, file));
    QString unread;
    EXPECT_TRUE(KeptWritesFile::read(file, &unread).isEmpty());
    EXPECT_EQ(unread, QDir::toNativeSeparators(file) + ": a link stands in its place");
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartUnsureWrites, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
