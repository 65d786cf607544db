#pragma once
// The two rulers of design mode: frmR1 along the top of the cheque window
// with the horizontal ruler HRuler, frmR2 along its left edge with the
// vertical ruler Vruler and a grey square in the corner. Both are borderless
// white tool windows that stand 400 twips left of and above the cheque
// window; the cheque window tells them where the pointer is, in twips of its
// client area.

#include <QColor>
#include <QFrame>
#include <QWidget>
#include <optional>

class frmMain;

// A ruler of our own: ticks every tenth of an inch, a number every inch
// (1440 twips), and a mark at the pointer's position.
class Ruler : public QWidget {
    Q_OBJECT
public:
    explicit Ruler(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setBackColor(const QColor& c);
    void setForeColor(const QColor& c);
    QColor backColor() const { return m_back; }
    QColor foreColor() const { return m_fore; }
    // The face's twips at the ruler's first pixel, so that its ticks stand
    // over the face's own places.
    void setOrigin(double twips);
    double origin() const { return m_origin; }

    // Marks the pointer at a distance in twips from the face's client origin.
    void ShowPointer(double twips);
    std::optional<double> pointer() const { return m_pointer; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::Orientation m_orientation;
    QColor m_back = Qt::white;
    QColor m_fore = Qt::black;
    double m_origin = 0;
    std::optional<double> m_pointer;
};

class frmR1 : public QWidget {
    Q_OBJECT
public:
    explicit frmR1(QWidget* parent = nullptr);
    ~frmR1() override;
    Ruler* HRuler;

    // Shows the rulers, owned by the icon bar when it is open, and puts them
    // along the cheque window's top and left edges.
    static void showFor(const frmMain* face);
    // Both rulers follow the cheque window after it was resized.
    static void follow(const frmMain* face);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void Form_Load();
};

class frmR2 : public QWidget {
    Q_OBJECT
public:
    explicit frmR2(QWidget* parent = nullptr);
    Ruler* Vruler;
    QFrame* Shape1;  // the grey square in the corner

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void backToFace();
};
