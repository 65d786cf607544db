#pragma once
// The date format dialog: the pattern in which the cheque date is shown and
// printed, for the program and for the account on the cheque face.

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class frmDate : public QDialog {
    Q_OBJECT
public:
    explicit frmDate(QWidget* parent = nullptr);

    // frmMain.chDate_Click: shows the dialog modal, owned by the cheque window.
    static void openModal(QWidget* owner);

    QLabel* Label10;
    QComboBox* Combo1;
    QPushButton* Command1;  // "Change"
    QPushButton* Command2;  // Esc, outside the visible area
    QLabel* lbl1;           // the failure message
    QFrame* Picture1;

public slots:
    void Command1_Click();
    void Command2_Click();
    void reject() override;

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Activate();
};
