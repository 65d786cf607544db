#pragma once
// The icon bar window, the program's main window behind the cheque window.
// For now a plain window with its caption.

#include <QWidget>

class frmMdi : public QWidget {
    Q_OBJECT
public:
    explicit frmMdi(QWidget* parent = nullptr);
};
