#pragma once
// Payees for the rules and the windows: company 1 owns payees in both
// states, one with an apostrophe; a shared payee; another company's payee.

#include "MastersFixture.h"

class PayeeDb : public MastersDb {
protected:
    void SetUp() override
    {
        MastersDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        other = addCompany(QStringLiteral("Other"));
        zeta = payee(1, "zeta Works", "1");
        shared = payee(0, "Shared Co", "1");
        asleep = payee(1, "Asleep Ltd", "0");
        theirs = payee(other, "Theirs Inc", "1");
        quote = payee(1, "O'Brien & Sons", "1");
    }

    static int payee(int comp, const QString& name, const QString& active)
    {
        return Db::insert(db(), QStringLiteral("tblPartyName"),
                          {{QStringLiteral("compAutokey"), comp},
                           {QStringLiteral("partyname"), name},
                           {QStringLiteral("active"), active}});
    }
    static int rows() { return count(QStringLiteral("SELECT COUNT(*) FROM tblPartyName")); }

    int other = 0, zeta = 0, shared = 0, asleep = 0, theirs = 0, quote = 0;
};
