#pragma once
// Accounts and cheque designs for the workspace tests, on either engine.

#include <QMap>
#include <QString>
#include <QVariant>
#include <ostream>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "workspace/ChequeLayout.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace FaceFixture {

inline int addCompany(const QString& name)
{
    return Db::insert(Db::main(), "tblCompMain", {{"displayname", name}, {"active", "1"}});
}

// An account; key 0 lets the database choose it.
inline int addAccount(int comp, const QString& accBank, const QString& active = "1", int key = 0)
{
    Db::Row row{{"compAutokey", comp}, {"bankCode", "B"}, {"Bank", "Bank of " + accBank},
                {"AccNo", "AC-" + accBank}, {"AccBank", accBank}, {"active", active}};
    if (key)
        row.prepend({"AccAutokey", key});
    return Db::insert(Db::main(), "tblAccount", row);
}

// A complete layout row: an 11520 x 5040 twips cheque with every field in
// a place of its own; changes replace columns by position.
inline QMap<int, QVariant> designOf(const QMap<int, QVariant>& changes = {})
{
    using namespace LayoutCol;
    QMap<int, QVariant> d{
        {chqWidth, 11520}, {chqHeight, 5040},
        {refWidth, 2400}, {refHeight, 375}, {refLeft, 1200}, {refTop, 3300},
        {dateWidth, 1800}, {dateHeight, 330}, {dateLeft, 8400}, {dateTop, 600},
        {payWidth, 6000}, {payHeight, 999}, {payLeft, 1500}, {payTop, 1350},
        {wordsWidth, 7200}, {wordsHeight, 360}, {wordsLeft, 1800}, {wordsTop, 1950},
        {amountWidth, 2100}, {amountHeight, 390}, {amountLeft, 8700}, {amountTop, 2400},
        {picture, ""},
        {words2Width, 6300}, {words2Height, 360}, {words2Left, 600}, {words2Top, 2430},
        {fontDate, 12}, {fontPay, 14}, {fontfigurs, 11}, {fontAmount, 13}, {fontRef, 9},
        {cno, 123},
        {apl, 4500}, {apt, 150}, {lgl, 9000}, {lgt, 3000}, {lgw, 1500}, {lgh, 600},
        {bname, "Test design"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

inline void addDesign(int acc, const QMap<int, QVariant>& changes = {})
{
    QString error;
    ASSERT_TRUE(ChequeLayout::writeLayout(Db::main(), acc, designOf(changes), nullptr, &error))
        << error.toStdString();
}

// The workspace tests run as the first company, with the picture database
// open.
class FaceTest : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gCompKey = 1;
        MainMod::openImgDb();
    }
};

}  // namespace FaceFixture
