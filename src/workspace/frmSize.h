#pragma once
// The font-size picker of design mode: a list of the sizes 6 to 24 and "Ok".
// "Ok" leaves the picked size in gFontSize ("" when none was picked); closing
// the window otherwise leaves gFontSize "".

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class frmSize : public QDialog {
    Q_OBJECT
public:
    explicit frmSize(QWidget* parent = nullptr);

    // Shows the picker modal, owned by owner, and gives gFontSize.
    static QString pick(QWidget* owner);

    QLabel* Label1;        // "Select Size"
    QComboBox* cmbSize;    // the sizes, pick from the list only
    QPushButton* Command1; // "Ok"
    QFrame* Picture1;      // the coloured band along the bottom

    void addSize();

public slots:
    void Command1_Click();

private:
    void Form_Load();
};
