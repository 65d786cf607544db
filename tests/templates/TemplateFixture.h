#pragma once
// The main database on either engine with the upgrade tests' two accounts
// (SBI-100 active, HDFC-200 inactive) and library rows built here: a
// template's every position holds a value of its own.

#include "../upgrade/UpgradeFixture.h"
#include "data/SchemaCatalogue.h"

class TemplateFixture : public UpgradeFixture {
protected:
    static int addSeries(const QString& name, const QString& descr = QString())
    {
        const int key = Db::insert(Db::main(), "tblPrinter", {{"series", name}, {"descr", descr}});
        EXPECT_GT(key, 0);
        return key;
    }

    // The value a template built from base holds at position k of table.
    static QVariant valueAt(const QString& table, int k, int base)
    {
        const auto& c = Schema::findTable(table)->columns.at(k);
        if (c.type == Schema::Type::Text)
            return QStringLiteral("%1-%2").arg(c.name).arg(base);
        // Numbers that tell base and position, inside design mode's limits
        // (a copy refuses a design beyond them): fonts 6 to 24, a cheque at
        // least 3000 x 1800, fields at least 150.
        if (c.name.startsWith("font"))
            return 6 + (base * 7 + k) % 18;
        return (c.name.startsWith("chq") ? 3000 : 1000) + base * 100 + k;
    }

    // A template of the series with a settings row, unless withSettings is false.
    static int addTemplate(int series, const QString& name, int base, bool withSettings = true)
    {
        Db::Row det{{"PSAutokey", series}, {"bankname", name}};
        const auto& cols = Schema::findTable("tblPBankDet")->columns;
        for (int k = 3; k < 43; ++k)
            det.append({cols.at(k).name, valueAt("tblPBankDet", k, base)});
        const int key = Db::insert(Db::main(), "tblPBankDet", det);
        EXPECT_GT(key, 0);
        if (withSettings) {
            Db::Row set{{"PDAutokey", key}};
            const auto& sc = Schema::findTable("tblPBankSettings")->columns;
            for (int k = 2; k < 13; ++k)
                set.append({sc.at(k).name, valueAt("tblPBankSettings", k, base)});
            EXPECT_GT(Db::insert(Db::main(), "tblPBankSettings", set), 0);
        }
        return key;
    }

    static Db::Snapshot rows(const QString& sql, const QVariantList& params = {})
    {
        auto s = Db::Snapshot::open(Db::main(), sql, params);
        EXPECT_TRUE(s.ok()) << s.error().toStdString();
        return s;
    }
    static Db::Snapshot design(int acc)
    {
        return rows("SELECT * FROM tblBankDetails WHERE AccAutokey = ?", {acc});
    }
    static Db::Snapshot settings(int acc)
    {
        return rows("SELECT * FROM tblBankSettings WHERE AccAutokey = ?", {acc});
    }
    static Db::Snapshot templ(const QString& name)
    {
        return rows("SELECT * FROM tblPBankDet WHERE bankname = ?", {name});
    }

    // The account holds the template built from base: design 2..41 from
    // template 3..42, settings 2..12 the same.
    static void expectHolds(int acc, int base)
    {
        const auto d = design(acc);
        ASSERT_EQ(d.count(), 1);
        for (int k = 2; k <= 41; ++k)
            EXPECT_EQ(d.at(0, k).toString(), valueAt("tblPBankDet", k + 1, base).toString()) << "design " << k;
        const auto s = settings(acc);
        ASSERT_EQ(s.count(), 1);
        for (int k = 2; k <= 12; ++k)
            EXPECT_EQ(s.at(0, k).toString(), valueAt("tblPBankSettings", k, base).toString()) << "settings " << k;
    }
};
