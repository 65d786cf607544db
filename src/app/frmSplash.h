#pragma once
// The splash window between the login and the main windows. Its activation
// loads the icon bar window, registers the report data source and runs the
// schema checks 2 to 6; two seconds after that began (once the checks are
// done) it closes and the main windows open, unless a check closed the
// program.

#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* Image1;  // the product picture
    QLabel* Label1;  // "Version 10.5 (Multi Language)"
    QLabel* Label2;  // "Version 3.0"
    QLabel* Label3;  // the green bottom band
    QLabel* Label6;  // the progress strip
    QTimer* Timer1;  // the hand-over, 2000 ms, from activation
    QTimer* Timer2;  // the progress strip, 1 ms, from load

    // The progress strip's width in twips.
    int label6Width() const { return m_label6Width; }

public slots:
    void Form_Activate();
    void Timer1_Timer();
    void Timer2_Timer();
    // False when the check closes the program (the desk may not go on
    // without its update).
    bool Check1();
    bool Check2();
    bool Check4();
    bool Check5();
    bool Check6();

private:
    int m_label6Width = 615;
    bool m_inActivate = false;
    bool m_handOverPending = false;  // the hand-over came while the checks ran
};
