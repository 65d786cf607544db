#pragma once
// Program-wide state shared by the windows: the login, the interface, the
// server values and the print hand-off switches. Set in few places, read in
// many; kept here so no window grows a private copy.

#include <QList>
#include <QString>

// Login (set once at login).
inline int gCompKey = 0;
inline int gUserKey = 0;
inline QString gUserName;
inline QString gUserType;  // "Admin" or "User"

// Interface. gLangIndex is the chosen position in gLangs (0 until a language
// is picked); gLangs is built once, when the login window loads.
struct LangEntry {
    QString name;  // the language's name, from inside the file
    QString file;  // the file's name, without folder
};
inline QList<LangEntry> gLangs;
inline int gLangIndex = 0;
inline QString gLangName = QStringLiteral("English");
inline QString gTheme = QStringLiteral("Olive");
inline QString gDateFmt = QStringLiteral("dd-MM-yyyy");
inline QString gChqDateFmt = QStringLiteral("dd-MM-yyyy");

// Server values read from path.txt.
inline QString gSqlHost;
inline QString gSqlDb;
inline QString gSqlUser;
inline QString gSqlPass;

// The data folder, always with a trailing "/".
inline QString gDataPath;
inline QString gDbDir;

// Print settings of the account on the cheque face.
inline QString gCurSymbol = QStringLiteral("#");
inline QString gDecimals = QStringLiteral("100");
inline QString gChqLng = QStringLiteral("E");
inline QString gFmtLng = QStringLiteral("E");
inline bool gAmtRight = false;
inline QString gDecName;
inline QString gUnitName;
inline QString gSubUnitName;
inline bool gWordsCaps = false;
inline bool gShowBalance = false;
inline bool gShowImg = false;
inline bool gPayee2Lines = false;

// Header strip.
inline QString gAmtLang = QStringLiteral("English");
inline int gArabOpts = 0;   // element 0: "Move Payee Right " (1 ticked)
inline int gArabOpts1 = 0;  // element 1: "Arabic Words"
inline int gPrintCount = 1;

// Print hand-off switches and values.
inline bool gBatchPrint = false;
inline bool gAddToReport = false;
inline bool gReprint = false;
inline QString gReprintBank;
// The reprinted row's own account: the face must show this one, whatever
// other account shares its name. 0 leaves the check to gReprintBank.
inline int gReprintAccKey = 0;
inline bool gSecCheque = false;
inline QString gWords;
inline int gCopyNo = 0;
inline bool gPVPrint = false;
inline QString gVchDec = QStringLiteral("100");
// The pattern of a voucher's bill total: "0.000" on a three-decimal account.
inline QString gAmtFormat = QStringLiteral("0.00");
// 2: the landscape renderers draw the print form's fields (the only mode built).
inline int gRenderMode = 2;

// The grid row a list window (accounts, payees) remembers between opening a
// record and its next activation; 0 = the header row.
inline int gListRow = 0;

// Design mode.
inline bool gDesignMode = false;
inline QString gPickedAcc;  // AccAutokey chosen in the account picker, "0" for none
inline QString gFontSize;   // size picked in the font-size picker, "" for none
