#pragma once
// "Create New Batch.": the company's named batches of payees, kept member by
// member in tblbatchmain. The rules live in BatchStore.

#include <QDialog>

#include "data/unsure/UnsureWrite.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmBatch : public QDialog {
    Q_OBJECT
public:
    explicit frmBatch(QWidget* parent = nullptr);

    // Shows the one window application-modal, owned by the cheque window,
    // without a nested event loop.
    static void openWindow();

    QComboBox* cmbBatch;
    QComboBox* cmbComp;
    QListWidget* lstComp;
    QPushButton* Command1;  // "&Add"
    QPushButton* Command2;  // "Delete"
    QPushButton* Command3;  // closes the window; hidden, it would cover the list
    QPushButton* Command4;  // "&Close"
    QWidget* Picture1;
    QLabel* lblDuplicate;   // %1 payee, %2 batch
    QLabel* lblFailed;      // %1 the database's reason
    QLabel* lblLocked;      // %1 the button pressed: another program holds the database

public slots:
    void Form_Load();
    void addcomp();
    void AddBatch();
    void cmbBatch_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString failedText(const QString& error, const QPushButton* pressed) const;
    // The hold on the change in hand: its key, sent by every press of it,
    // and the last change while whether the server stored it cannot be told.
    Db::UnsureWrite m_unsure;
};
