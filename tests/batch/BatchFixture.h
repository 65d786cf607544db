#pragma once
// The batch window over a real cheque face with one account, "today" pinned,
// cheques printed into a PDF printer in a temporary folder.

#include "../workspace/PdfPrintFixture.h"
#include "Relay.h"
#include "batch/frmBPrint.h"

namespace BatchFixture {

// The register rows as the face's tests read them.
struct Reader : EntryFixture::EntryFace {
    using EntryFace::cheques;
};

class BatchTest : public EntryFixture::PdfPrintFace {
protected:
    void SetUp() override
    {
        PdfPrintFace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gDecimals = "100";
        acc = account("HSB-001");
        open();
        Forms::registry().insert("frmMain", QPointer<QWidget>(face.get()));
        ASSERT_EQ(face->Label6->text(), "HSB-001");
    }
    void TearDown() override
    {
        Forms::unload<frmBPrint>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Forms::registry().remove("frmMain");
        gDecimals = "100";
        PdfPrintFace::TearDown();
    }

    // The batch window, shown and active, owned by the face.
    frmBPrint& batch()
    {
        frmBPrint::openWindow("frmMain");
        frmBPrint* w = Forms::existing<frmBPrint>();
        EXPECT_TRUE(w);
        w->today = [] { return EntryFixture::kToday; };
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, kWindowWaitMs));
        QCoreApplication::processEvents();
        DialogSeam::clear();
        return *w;
    }
    // Rows generated for payee over count cheques of total, from first; rows
    // in the list go with the user's Discard.
    void generate(frmBPrint& w, const QString& total, const QString& count, const QDate& first = QDate(2024, 8, 31),
                  const QString& start = "000050")
    {
        if (Batch::withWork(w.model->rows()) > 0)
            DialogSeam::queueButton(QMessageBox::Discard);
        w.cmbBatch->setEditText("ACME");
        w.txtAmt->setText(total);
        w.txtNo->setText(count);
        w.txtInt->setText("2");
        w.txtCno->setText(start);
        w.dt->setDate(first);
        w.Command3_Click();
    }
    // Start Print answered Yes.
    void start(frmBPrint& w)
    {
        DialogSeam::queueButton(QMessageBox::Yes);
        w.Command1_Click();
        ASSERT_TRUE(w.running());
        DialogSeam::clear();
    }
    QStringList column(const frmBPrint& w, int c) const
    {
        QStringList out;
        for (const Batch::Row& r : w.model->rows())
            out << r.value(c);
        return out;
    }

    // Reads of the register fail until registerBack(): on the server an
    // outage (the main connection, carried by a relay, dropped and every new
    // one refused), on SQLite its table moved aside.
    void registerOut()
    {
        if (GetParam() == TestSupport::Engine::PostgreSQL) {
            if (!relay)
                relay = TestSupport::relayMain();
            ASSERT_TRUE(relay);
            relay->refuse(true);
            relay->dropCarried();
        } else {
            ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeDet RENAME TO tblChequeAway"));
        }
    }
    void registerBack()
    {
        if (relay)
            relay->refuse(false);
        else
            ASSERT_TRUE(Db::exec(Db::main(), "ALTER TABLE tblChequeAway RENAME TO tblChequeDet"));
    }

    // The one message shown: the first free number could not be read, with
    // the reason.
    static void expectStartUnread()
    {
        const QString unread = "The first free cheque number could not be read, so no cheque has been numbered: ";
        ASSERT_EQ(DialogSeam::messages().size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_TRUE(DialogSeam::messages()[0].startsWith(unread)) << DialogSeam::messages()[0].toStdString();
        EXPECT_GT(DialogSeam::messages()[0].size(), unread.size()) << "the reason is told";
    }

    int acc = 0;
    std::unique_ptr<TestSupport::Relay> relay;
};

}  // namespace BatchFixture
