#pragma once
// What other windows need of the cheque window's face without depending on
// it: the selected account (frmMain.MBankauto / frmMain.Label6) and the
// requests to reload it. The cheque window installs the hooks when it is
// created; until then the face has no account and the requests do nothing.

#include <QString>
#include <functional>

namespace FaceLink {

struct Hooks {
    std::function<int()> accountKey;            // frmMain.MBankauto, 0 for none
    std::function<QString()> accountName;       // frmMain.Label6
    std::function<void()> refreshAccountMenu;   // frmMain.admenu
    std::function<void()> reloadAccount;        // lay the current account out again
    std::function<void(const QString&)> selectAccount;  // frmMain.bankname_Click for a name
    std::function<bool()> inDesignMode;         // the date placeholder is shown
    std::function<void()> refreshPayees;        // frmMain.adcmb
    std::function<void()> batchWritten;         // the offered number and day total follow the register
                                                // a batch window wrote
    std::function<void()> databaseReplaced;     // the accounts, the account and its figures are read
                                                // again from a restored database
    std::function<bool()> entryMayGo;           // the face's unsaved entry asked about before a restore
};

void install(Hooks hooks);
void uninstall();

int accountKey();
QString accountName();
void refreshAccountMenu();
void reloadAccount();
// After accKey's design or settings were saved: the face showing that
// account takes them at once, not at the next choice of the account.
void reloadAccountOf(int accKey);
void selectAccount(const QString& name);
bool inDesignMode();
void refreshPayees();
// A batch window stored its rows, ended a run (stopped or not) or closed:
// the face, which leaves its number to a recording batch window's run,
// reads its next number and its day total again.
void batchWritten();
// A restore replaced the whole database under the face: its account list
// is the restored one's, and it keeps its account only when that database
// holds it (else it shows none, as a first start without a choice).
void databaseReplaced();
// Before a restore replaces the database: a cheque entry typed on the face
// and not saved is asked about as a window's close asks (Save, Discard,
// Cancel). False when the user keeps it: nothing may be restored. True
// without a face.
bool entryMayGo();

}  // namespace FaceLink
