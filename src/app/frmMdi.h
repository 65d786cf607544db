#pragma once
// The icon bar: the main window behind the cheque window, with ten icons that
// open the system's functions, the product logo and tag line, a background
// pane and a small pane showing the address of search.dat as a link. Closing
// it asks the exit question and ends the program.
//
// Each icon opens its window through Openers (the name in IconBar::icons());
// an icon whose window has no opener is disabled. Every control's place is
// kept in twips in its "twips" property (QRectF); pixels are derived from it.

#include <QRectF>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QFrame;

class frmMdi : public QWidget {
    Q_OBJECT
public:
    explicit frmMdi(QWidget* parent = nullptr);

    std::array<QLabel*, 10> Image{};    // Image0 .. Image9, the visible icons
    std::array<QLabel*, 10> Normal{};   // Image000 .. Image999, hidden normal pictures
    std::array<QLabel*, 10> Hover{};    // Image00 .. Image99, hidden hover pictures
    std::array<QLabel*, 10> Label1{};   // Label1(0) .. Label1(9), the captions
    QLabel* Image10;                    // product logo
    QLabel* Label2;                     // tag line
    QLabel* Label3;                     // hidden; its width sets the icon strip's width
    QFrame* Picture1;                   // thin strip under the icons
    QWidget* Picture2;                  // background pane, aligned right
    QLabel* Image12;                    // background picture in the pane
    QLabel* ads;                        // the address of search.dat, as a link
    QLabel* lblExit;                    // hidden; its caption is the exit question

    // The address read from search.dat ("" when missing or unreadable).
    static QString ReadfileGoogle();
    // The address the browser pane shows.
    QString address() const { return m_address; }
    // True once the icons stand in one row.
    bool horizontalLayout() const { return m_horizontal; }
    // A control's place in twips (this window's own for "frmMdi").
    static QRectF twips(const QWidget* w);
    // What must stay in sight of the window on the screen (pixels): its
    // icons, captions, logo and link pane, not the background pane.
    QRect iconArea() const;

    // Set by the cheque window: unloads it when the program ends from here.
    static void setChequeWindowUnloader(std::function<void()> unload);
    // Set by the cheque window: asked once the exit question is answered
    // Yes, before anything closes; false keeps the program running (the
    // user stays with a printed cheque not recorded yet).
    static void setChequeWindowQuery(std::function<bool()> mayEnd);
    // How the program ends once the exit question is answered Yes; tests
    // replace it. By default the event loop ends.
    static void setProgramEnd(std::function<void()> end);
    // Unloads the icon bar, asking the exit question ("Hide Toolbar"): false
    // when the answer keeps it.
    static bool unload();

public slots:
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_MouseMove();
    void Picture2_Resize();
    void reOrder();
    void ads_NavigateError();

    void Image0_Click();
    void Image1_Click();
    void Image2_Click();
    void Image3_Click();
    void Image4_Click();
    void Image5_Click();
    void Image6_Click();
    void Image7_Click();
    void Image8_Click();
    void Image9_Click();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place(QWidget* w, const QRectF& twips);
    void placeWindow(const QRectF& twips);
    void fitOnScreen();
    void navigate(const QString& address);
    void openAddress();
    void iconClicked(int n);
    void hoverIcon(int n);
    void restoreIcons();
    bool Form_QueryUnload();

    QString m_address;
    bool m_horizontal = false;
    QSizeF m_pictureSize;  // the background picture's stored size, hundredths of a mm
};
