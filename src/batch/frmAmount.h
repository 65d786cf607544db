#pragma once
// "Enter Amount": the batch grid's row editor. Opened on one row, it shows
// the row's payee, cheque number, cheque date and amount; "&Enter" (or Enter
// in the amount box) writes them back into the row and closes. Modal to the
// batch window, but shown without a nested event loop.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class frmBPrint;

class frmAmount : public QDialog {
    Q_OBJECT
public:
    explicit frmAmount(QWidget* parent = nullptr);

    // Loads the editor for row r (from 1) of the batch window and shows it.
    static void openFor(frmBPrint* batch, int r);

    QLabel* Label1;
    QComboBox* cmbComp;
    QLineEdit* txtCno;
    QDateEdit* dt;
    QLineEdit* txtAmt;
    QWidget* Picture1;
    QPushButton* Command1;  // "&Enter"

    void addcomp();

public slots:
    void Command1_Click();
    void txtCno_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmBPrint* m_batch = nullptr;
};
