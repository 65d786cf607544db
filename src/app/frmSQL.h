#pragma once
// The connection dialog, shown when the main database cannot be reached. It
// shows the server values of path.txt; "Test Connection" tests those values
// (not what was typed into the boxes).

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSQL : public QDialog {
    Q_OBJECT
public:
    explicit frmSQL(QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit* txthost;
    QLineEdit* txtData;
    QLineEdit* txtUser;
    QLineEdit* txtPass;
    QPushButton* Command1;  // Save: hidden, disabled
    QPushButton* Command2;  // Test Connection
    QPushButton* Command3;  // Backup
    QLabel* lblReason;      // why the last connection failed, as plain text

    // Shows the dialog modeless, or brings it to the front, telling why the
    // connection failed.
    static void showDialog(const QString& reason = QString());

public slots:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

private:
    bool BackUpDatabase();
};
