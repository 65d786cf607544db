#pragma once
// The about box: the product picture in a frame and an "&Ok" button, which
// Esc presses too. Shown modal over its owner, centred on the screen.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmReg : public QDialog {
    Q_OBJECT
public:
    explicit frmReg(QWidget* parent = nullptr);

    QFrame* Frame1;        // frame round the picture
    QLabel* Image2;        // the product picture (the theme hides an "Image1")
    QFrame* Picture1;      // bottom strip, coloured by the theme
    QPushButton* Command1;  // "&Ok"

    // Shows the box modal over the owner (no taskbar entry).
    static void showDialog(QWidget* owner);

public slots:
    void Form_Load();
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
