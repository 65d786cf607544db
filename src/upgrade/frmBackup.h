#pragma once
// The backup and restore window: writes a backup set of the embedded
// databases into a chosen folder and brings a set back over the live
// databases. Both connections are closed while it works and opened again
// when a restore has replaced the records and when it closes, however it is
// closed.

#include <QDialog>

#include "upgrade/BackupRules.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmBackup : public QDialog {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);

    // frmMain.backup_Click: shows the window modal, owned by the cheque window.
    static void openModal(QWidget* owner);

    QGroupBox* Frame2;
    QLabel* Label2;
    QLineEdit* Text2;       // the backup folder, typed or filled by the folder choice
    QPushButton* Command5;  // "Browse" for the folder
    QPushButton* Command4;  // "Backup"
    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* Text1;       // the set file to restore, typed or filled by the file choice
    QPushButton* Command2;  // "Browse" for the file
    QPushButton* Command3;  // "Restore"
    QFrame* Picture1;
    QPushButton* Command1;  // "&Close", Esc
    // Message texts, filled by the language file.
    QLabel* lbl1;  // the chosen file is the live database
    QLabel* lbl2;  // a database was restored
    QLabel* lbl3;  // the backup question
    QLabel* lbl4;  // the backup folder is the live folder
    QLabel* lbl5;  // no backup folder
    QLabel* lbl6;  // the backup set was written
    QLabel* lblServer;   // the records are on a database server
    QLabel* lblMissing;  // %1: a file that does not exist
    QLabel* lblNotDb;    // %1 file, %2 SQLite's reason
    QLabel* lblDamaged;  // %1 file, %2 the integrity check's finding
    QLabel* lblNoTable;  // %1 file, %2 the missing table
    QLabel* lblFailed;   // %1 file, %2 the reason
    QLabel* lblForeign;  // %1 file, %2 what the schema does not make
    QLabel* lblUnfit;    // %1 file, %2 why it cannot replace the database in use
    QLabel* lblNoFolder;  // %1: a typed backup folder that does not exist
    QLabel* lblAdminOnly;  // Restore by anyone but an "Admin"
    QLabel* lblNoFile;     // Restore with no file chosen
    QLabel* lblNotSet;     // %1: a file not named as a set's main database
    QLabel* lblChooseSet;  // what to choose, after a refused file
    QLabel* lblStaysOpen;  // %1: a window kept open, so nothing was restored
    QLabel* lblFaceKeeps;  // the cheque window kept its entry, so nothing was restored

    // Copies source over the live database target and reports the outcome.
    void RestoreDbase(const QString& source, const QString& target);

public slots:
    void Command5_Click();
    void Command4_Click();
    void Command2_Click();
    void Command3_Click();
    void Command1_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    // Opens both connections again; after a restore, runs the schema updates
    // on the restored records and has the cheque face read them.
    void reopen();
    QString describe(const BackupRules::Problem& p) const;
    // A file Restore refuses: what is wrong with it and what to choose.
    QString refusal(const BackupRules::Problem& p) const;
    void showError(const QString& description);
    bool m_restored = false;  // a restore replaced the main database
};
