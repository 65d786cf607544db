#pragma once
// One account's cheque design: its tblBankDetails row (sizes and places in
// twips, font sizes, start number, stamp and logo), its tblBankSettings row
// (font, date format, currency, decimals, alignment ...) and its two
// per-account settings (payee on two lines, gap above the second line).
// Other parts of the system copy designs column by column, so both rows are
// read and written by column position, in the order of the schema.

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Positions of the layout row (tblBankDetails). Boxes are width, height,
// left, top.
namespace LayoutCol {
enum : int {
    bdautokey, AccAutokey,
    chqWidth, chqHeight,
    refWidth, refHeight, refLeft, refTop,
    dateWidth, dateHeight, dateLeft, dateTop,
    payWidth, payHeight, payLeft, payTop,
    wordsWidth, wordsHeight, wordsLeft, wordsTop,
    amountWidth, amountHeight, amountLeft, amountTop,
    picture,
    words2Width, words2Height, words2Left, words2Top,
    fontDate, fontPay, fontfigurs, fontAmount, fontRef,
    cno,
    apl, apt, lgl, lgt, lgw, lgh,
    bname,
    Count
};
}

// Positions of the settings row (tblBankSettings); the columns after arr
// (symbol, curname, block, ar1, ar2) are addressed by name.
namespace SettingsCol {
enum : int { BSAutokey, AccAutokey, font, style, printer, orient, spare, decname, logo, align, lng, ar, arr };
}

class ChequeLayout {
public:
    // Reads the design of account accKey, which must belong to the login's
    // company (gCompKey); rows of other companies' accounts are not read.
    static ChequeLayout read(const QSqlDatabase& db, int accKey);
    // The account's options alone (no layout), for the Words action, which
    // reads them again for every cheque.
    static ChequeLayout readSettings(const QSqlDatabase& db, int accKey);
    // The key of the account's layout row; invalid when it has none or the
    // account is not the login company's.
    static QVariant layoutKey(const QSqlDatabase& db, int accKey);

    int accKey() const { return m_accKey; }
    bool hasLayout() const { return !m_layout.isEmpty(); }
    bool hasSettings() const { return !m_settings.isEmpty(); }

    // A layout column; null when there is no row or no such column.
    QVariant layout(int pos) const;
    // A layout column as a number; none when missing, empty or not a number.
    std::optional<double> number(int pos) const;
    // The box whose four columns (width, height, left, top) start at pos.
    struct Box {
        std::optional<double> width, height, left, top;
    };
    Box box(int widthPos) const;

    // A settings column; null when there is no row or no such column.
    QVariant setting(int pos) const;
    QVariant setting(const QString& name) const;
    // A settings column as text ("" for an empty value); none without a row.
    std::optional<QString> settingText(const QString& name) const;

    // The per-account settings values: "line2" (1 = payee on two lines,
    // default 0) and "height" (gap in twips, default 15).
    int line2() const { return m_line2; }
    int height() const { return m_height; }
    static int line2Of(int accKey);
    static int heightOf(int accKey);

    // Writes the given columns (position -> value, positions 2 and up) of the
    // account's layout row, changing the row in place when the account has
    // one and adding it otherwise. added tells which happened.
    static bool writeLayout(const QSqlDatabase& db, int accKey, const QMap<int, QVariant>& byPosition,
                            bool* added = nullptr, QString* error = nullptr);
    // The same for the settings row.
    static bool writeSettings(const QSqlDatabase& db, int accKey, const QMap<int, QVariant>& byPosition,
                              bool* added = nullptr, QString* error = nullptr);

    // The names of the company's active accounts that have a layout row,
    // in name order (letter case ignored).
    static QStringList listedAccounts(const QSqlDatabase& db, int compKey);

private:
    int m_accKey = 0;
    QList<QVariant> m_layout, m_settings;
    QStringList m_settingNames;
    int m_line2 = 0, m_height = 15;
};
