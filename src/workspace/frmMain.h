#pragma once
// The cheque window: a frameless window whose client area is the face of the
// selected account's cheque, with one control per field placed where that
// field is printed, over the scanned picture of the leaf.
//
// Every control is public and carries its documented name as objectName
// (array elements as "bankname(2)"); other windows fill and read them. Places
// and sizes are twips: place() records a control's twips box and derives its
// pixels (15 twips per pixel); twipsOf() gives the box back.
//
// Sections (each in this order in frmMain.cpp as well):
//   controls of the face, bottom bar, menu;
//   loading and resizing the window;
//   the account list (admenu, getBank, bankname_Click);
//   laying out an account (getBankDet, getFontData, setFormFont, setpos ...);
//   crossing stamp; scanned leaf; header strip.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVector>
#include <QWidget>
#include <optional>
#include <utility>

#include "data/WrapText.h"
#include "kit/ChequeFace.h"
#include "print/FaceSnapshot.h"
#include "print/PrintHandoff.h"
#include "workspace/CRect.h"
#include "workspace/EntryRules.h"

class frmMain : public QWidget, public ChequeFace {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Fields of the face ----
    QComboBox* Combo1;       // payee (editable); its height follows its font
    QDateEdit* dt;           // cheque date
    QLineEdit* Text1;        // amount in figures
    QLineEdit* Text2;        // amount in words, line 1
    QPlainTextEdit* Text3;   // reference
    QPlainTextEdit* Text6;   // amount in words, line 2
    QLabel* txtPay2;         // second payee line
    QLabel* Image3;          // crossing stamp, at its picture's natural size
    QLabel* Logo;            // logo, picture stretched to the box
    QLineEdit* txtLogo;      // logo placeholder (design mode only)
    QFrame* lineSep;         // decimal separator of right-aligned figures
    QLabel* Label1;          // "Ref "
    QLabel* Label2;          // "Pay Against  "
    QLabel* Label3;          // "Words  "
    QLabel* Label4;          // "Amount  "
    QLabel* Label5;          // "Date "
    QLabel* Image7;          // hidden: the scanned leaf before it is painted
    QLabel* Image1;          // hidden: the Account Payee stamp
    QLabel* Image2;          // hidden: the Non Negotiable stamp
    QLabel* cap;             // hidden: caption of newbank outside design mode
    QLabel* cap1;            // hidden: caption of newbank while designing

    // ---- Bottom bar ----
    QFrame* Label17;         // the bar, 855 high, 900 above the bottom edge
    QLabel* Label9;          // "Bank :"
    QLabel* Label6;          // the face's account name (tblAccount.AccBank)
    QCheckBox* chSec;        // "Security Cheque"
    QLabel* lblCap;          // "No:"
    QLineEdit* txtCno;       // cheque number, at most 6 characters

    // ---- Menu (popup only) ----
    QMenu* bank;             // "Bank"
    QAction* newbank;        // "New Cheque Design"
    QMenu* sssss;            // "Select Bank"
    QVector<QAction*> bankname;  // [0] "Bank Names", [1] unused, [2..] accounts
    QMenu* ins;              // "Insert"
    QAction* apay;           // "Account Payee" (checked while that stamp is on)
    QAction* noneg;          // "Non Negotiable" (checked while that stamp is on)

    // ---- Window variables ----
    int MBankauto = 0;       // AccAutokey of the face's account, 0 = none
    int lnHight = 15;        // gap above the second payee line (twips)
    int mWidth = 10305;      // cheque size in whole twips as loaded
    int mHight = 4530;
    QString dollar;          // currency name written before the words
    QString block;           // "1" = symbol on both sides of the figures
    bool mDesign = false;    // design mode
    QFont formFont;          // the window's own font: text widths are measured in it

    // ---- Twips ----
    // Sets a control's box (relative to its parent) and its pixel geometry.
    void place(QWidget* w, const QRectF& twips);
    // The control's box: as placed, or derived from its pixels.
    QRectF twipsOf(const QWidget* w) const;
    // The face (the window's client area) in twips.
    QSizeF faceTwips() const { return m_face; }
    // Sizes the window to the face; runs Form_Resize when the size changes.
    void setFaceSize(double widthTwips, double heightTwips);
    // Text widths in twips in the window's own font (for MainMod::wrapText).
    MainMod::TextMeasure measure() const;

    // ---- Loading and resizing ----
    void Form_Load();
    void Form_Resize();
    void layoutBottomBar();

    // ---- Account list ----
    void admenu();
    void getBank();
    int banknameCount() const override { return int(bankname.size()) - 1; }  // highest index
    QString banknameCaption(int index) const override;
    QStringList accountNames() const override;
    // Chooses every list item whose caption equals name (bankname_Click).
    void chooseAccount(const QString& name);

    // ---- Laying out an account ----
    void getBankDet(int bankInt);
    // Every print setting of the face's account (decimals, symbol,
    // language, unit names, date format ...) before anything is shown,
    // worded or saved: every path that puts an account on the face ends
    // here (getFontData and setFormFont, the date box's format, the total).
    void applyAccountSettings();
    // The face's account laid out again with its stored design and
    // settings, after they were saved elsewhere; the amount, its words and
    // the reference are emptied as by a choice from the list (a held
    // printed leaf is shown again).
    void reloadAccount();
    // A restore replaced the database: the account list is read again, and
    // the face keeps its account where the restored database holds it (by
    // its name), else shows none (forgetAccount).
    void followReplacedDatabase();
    void forgetAccount();
    void getFontData();
    void setFormFont();
    void setpos();
    void disbCap(bool hide);
    void chFont();
    // The register's reprint preparation: getBankDet, getFontData,
    // setFormFont, setpos; the account is not remembered.
    void loadAccount(int accKey) override;
    // Settings row of a new design, copied from the template row. False with
    // error empty when there is no template row; error set when the database
    // refuses the row.
    static bool copyrow(int bAuto, QString* error = nullptr);

    // ---- Scanned leaf ----
    // Paints the account's leaf behind the fields (Show\img on), or shows
    // the captions on a plain face (off).
    void paintLeaf();
    QImage background() const { return m_background; }

    // ---- Header strip ----
    // Puts the window with the header strip above it on the available
    // screen area, clear of the icon bar's icons: centred, or kept as near
    // its place as that allows.
    enum class Placing { Centre, Keep };
    void placeOnScreen(Placing how);
    void showFoil();
    QString foilCaption() const;  // two blanks, bank and account number
    // The strip's title and copies for the account shown (or none).
    void titleFoil();
    QRectF foilTwips() const;     // the strip's place on the screen, twips

public slots:
    void bankname_Click(int Index) override;
    void apay_Click();
    void noneg_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFace();
    void buildBottomBar();
    void buildMenu();
    void setPointSize(QWidget* w, std::optional<double> points);
    void setFamily(QWidget* w, const QString& family);
    void fitComboHeight();
    void setStamp(const QLabel* from);

    QHash<const QWidget*, QRectF> m_twips;
    QPointer<QWidget> m_watchedBar;  // the icon bar whose moves re-place the window
    QSizeF m_face{10305, 4530};
    QImage m_background;
    // --- design mode ---
    // The editor of the account's cheque layout (newbank toggles it; the
    // methods are in frmMain_design.cpp, the arithmetic in DesignRules.h).
public:
    QLineEdit* Text4 = nullptr;   // date placeholder, shown only while designing
    QLineEdit* Text5 = nullptr;   // payee placeholder
    QLineEdit* aptxt = nullptr;   // crossing-stamp placeholder, 1935 x 375
    QLabel* lblInDesign = nullptr;  // hidden: refusal of another account while designing
    QLabel* lblNoLayout = nullptr;  // hidden: a font size with no stored design yet
    QLabel* lblNotSaved = nullptr;  // hidden: the design could not be stored
    QLabel* lblNoAccount = nullptr;  // hidden: %1, the design's account, is not in the database
    QVector<QWidget*> picHandle;  // the eight sizing handles around the selected field

    QWidget* mSelCtl = nullptr;   // the selected field
    int mDragState = 0;           // 0 idle, 1 moving, 2 sizing
    int mDragHandle = 0;          // the handle being dragged (sizing)
    CRect mDragRect;              // screen pixels while a drag runs, twips after it
    QPoint mDragPoint;            // the pointer's offset inside the field (moving)

    // True while the menu item carries the design-mode caption.
    bool designCaption() const;
    // The boxes the user places while designing, in their handlers' order.
    QList<QWidget*> designFamily() const;
    // Stores the face as the layout of the account named in Label6; false
    // (with the reason) when the database refuses.
    bool saveDesign(QString* error = nullptr);
    bool updateDesign(QString* error = nullptr);
    bool addDesign(QString* error = nullptr);
    void makeHandles();
    void beginMove(QWidget* control, const QPoint& pointer);
    void showHandles(bool visible);
    void clearSelection();
    void drawRubberBand();
    void upDate(const QString& column, const QString& size);
    void makereadOnly();
    void makeEdit();
    bool menuSuppressed() const { return m_noMenu; }
    // The outline of a running drag in screen pixels; empty when idle.
    QRect rubberBand() const;
    // The window's sizing frame (eight grips on its edges) while designing.
    QList<QWidget*> frameGrips() const { return m_frameGrips; }

    // Handlers: x and y in twips of the client area, pointer on the screen.
    void Form_MouseDown(Qt::MouseButton button, const QPointF& twips, const QPoint& pointer);
    void Form_MouseMove(const QPointF& twips, const QPoint& pointer);
    void Form_MouseUp(Qt::MouseButton button);
    void picHandle_MouseDown(int index, Qt::MouseButton button);
    // A design box pressed (left: start a move; right: font size).
    void box_MouseDown(QWidget* box, Qt::MouseButton button, const QPoint& pointer);
    // A design box's key: the arrow keys nudge it by 20 twips.
    void box_KeyDown(QWidget* box, int key);

public slots:
    void newbank_Click();

private:
    friend class DesignEvents;
    void buildDesign();
    void enterDesign();
    void leaveDesign();
    // Back to the plain face from design mode; saved: the design was stored
    // and its account is the face's.
    void closeDesign(bool saved);
    void applyDesignStyle();
    void setDesignButtons(bool enabled);
    void showAccountName(const QString& name);
    void startFrameSize(int grip, const QPoint& pointer);
    void followFrame(const QPoint& pointer);
    void designResized();
    CRect::Screen screenOf(const QWidget* control) const;
    CRect::CtrlBox boxOf(const QWidget* control) const;
    QList<QWidget*> hitCandidates() const;
    // The window holds the mouse from a drag's press to its release.
    void captureMouse();
    void freeMouse();

    QObject* m_designEvents = nullptr;
    QWidget* m_band = nullptr;     // the overlay the drag outline is drawn on
    QList<QWidget*> m_frameGrips;
    CRect m_sizeStart;             // the outline when a resize began
    int m_frameGrip = -1;          // the frame grip being dragged
    QRect m_frameStart;
    QPoint m_framePress;
    bool m_noMenu = false;
    // --- end design mode ---

    // --- entry ---
public:
    // Bottom-bar buttons and hidden labels of the cheque entry.
    QPushButton* Command1 = nullptr;  // "&Words"
    QPushButton* Command5 = nullptr;  // "&Save"
    QLabel* Label8 = nullptr;         // hidden: running-total text, shown on the header strip
    QLabel* lbl1 = nullptr;           // hidden: payee-missing message (language file)
    QLabel* lbl2 = nullptr;           // hidden: no-account message (language file)
    QLabel* lblCnoDigits = nullptr;   // hidden: a key the number box refuses
    QLabel* lblAmountPoint = nullptr; // hidden: a second decimal point the amount box refuses
    QLabel* lblDuplicate = nullptr;   // hidden: %1 a printed number another cheque carries too
    QLabel* lblHolding = nullptr;     // hidden: a driver refused while a printed cheque waits for Save
    QLabel* lblHoldingAccount = nullptr;  // hidden: another account refused while a printed cheque waits
    QLabel* lblHoldingDesign = nullptr;   // hidden: design mode refused while a printed cheque waits
    qint64 GCno = 0;                  // the next cheque number last computed
    // txtCno holds what a failed read of the next number left: Save and the
    // print record read the number again rather than take it.
    bool cnoFromFailure = false;
    // A cheque printed but not recorded, as it went to the printer: Save
    // records it from this (account, number, payee, amount, date, words),
    // whatever the boxes show meanwhile. While it is held the face's
    // account does not change, and nothing drops it without asking.
    std::optional<PrintEngine::FaceSnapshot> heldLeaf;
    // The entry from its Save until Clear: the record a Save whose outcome
    // could not be told named, which the next Save asks about first.
    PreparedCheque::EntryInHand entryInHand;
    bool holding() const { return heldLeaf.has_value(); }
    // A driver's cheque is being filled in and printed (printDriven).
    bool m_driven = false;
    QLabel* lblHeldAsk = nullptr;  // hidden: %1 number, %2 payee, %3 amount of the held leaf
    // hidden: %1 the register's cheque the entry names, held with other
    // values; the question's two buttons
    QLabel* lblHeldInRegister = nullptr;
    QLabel* lblStoreAnother = nullptr;
    QLabel* lblStoreCancel = nullptr;
    // Asks, while a leaf is held, whether to record it now, leave it
    // unrecorded (the program's log keeps it) or stay; true when no leaf is
    // held any more, so the caller may clear, close or quit.
    bool settleHeldLeaf();
    // Records the held leaf as printed; false (after saying why) when the
    // database refused it, and the leaf stays held.
    bool recordHeldLeaf();
    // A cheque typed on the face and not saved: a payee or an amount (the
    // reference stands from cheque to cheque, a Save keeps it).
    bool entryHeld() const;
    // Before a restore replaces the database under the face: a held leaf may
    // be left unrecorded (lblRestoreHeld, Yes and No), an entry not saved
    // discarded (lblRestoreEntry, Discard and Cancel); nothing is saved into
    // the database the restore replaces. True when nothing typed is left
    // unasked; false when the user keeps it (the default).
    bool entryMayGo();
    // Before the program ends: a held leaf is settled (settleHeldLeaf), an
    // entry not saved asked about with Save, Discard and Cancel
    // (lblExitEntry), Cancel the default. True when the program may end.
    bool entryMayEnd();
    // hidden: the questions of entryMayGo and entryMayEnd; %1 the payee, %2
    // the amount of the entry (lblRestoreHeld: those of leafNamed)
    QLabel* lblRestoreEntry = nullptr;
    QLabel* lblRestoreHeld = nullptr;
    QLabel* lblExitEntry = nullptr;
    // question with the entry's payee and amount.
    QString entryNamed(const QLabel* question) const;
    // Today for the entry's date rules and clearing; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void adcmb();        // payee list
    void clr1();         // clears the entry after a print (the cheque number stays)
    void splitpayee();   // a long payee over Combo1 and txtPay2
    void savePayee();    // stores the payee box's text as a payee of the company
    void GetNewNo();     // the account's next number into txtCno (not while gAddToReport)
    // The account's next number into txtCno without a word; false with the
    // reason on a failed read, which leaves the box showing its last number,
    // marked cnoFromFailure.
    bool offerNextNo(QString* error = nullptr);
    // A cheque of accKey (0: of any account) was stored, by any window: the
    // day total (or balance) is read again and the box moves on from the
    // number it offered; a typed one stays, taken or not (Save asks about a
    // taken one). Not while designing or holding a printed leaf, nor while a
    // batch window records (its run numbers the face) unless that window
    // tells the face its store or run is over (byBatch).
    void registerWritten(int accKey, bool byBatch = false);
    QString offeredCno;  // what the program last put into txtCno as the next number
    // txtCno holds a number the program offered (or none), not one the user
    // typed for the cheque in hand.
    bool cnoOffered() const;
    void cngChno();      // pads and checks the typed cheque number
    void getgross();     // running balance into Label8
    // The balance before the cheque's day, kept between changes of the amount.
    RunningTotal::KeptBalance keptBalance;
    void getgrossTotal();  // total of the day into Label8
    // Label8 := the figure read gives for the date, amount and decimals
    // shown; blank when it cannot be read.
    void showTotal(const std::function<std::optional<Runtime::Currency>(const QDate&, Runtime::Currency, int)>& read);
    // Words and a driven print change the amount box several times in one
    // step: the running total is read once, after the last change.
    class OneTotal {
    public:
        explicit OneTotal(frmMain& face) : m_face(face) { ++face.totalHeld; }
        ~OneTotal()
        {
            if (--m_face.totalHeld == 0 && std::exchange(m_face.totalPending, false))
                m_face.Text1_Change();
        }
        OneTotal(const OneTotal&) = delete;
        OneTotal& operator=(const OneTotal&) = delete;

    private:
        frmMain& m_face;
    };
    int totalHeld = 0;
    bool totalPending = false;
    void getPpos(const QString& figures);  // right-aligned figures and lineSep
    void changeAlign();  // print alignment of the payee and of Arabic words
    // Places "&Words" and "&Save" 550 twips above the face's bottom edge.
    void layoutEntryButtons();
    // Puts a number into txtCno; one longer than six digits is kept whole.
    void setChequeNo(const QString& text);

    // The filled face as values, for printing and recording.
    std::optional<double> faceAmount() const;  // figures read back; 0 when empty; none when no number
    QDate faceDate() const;                    // 2000-01-01 for a security cheque
    QString facePayee() const;                 // line 1, trimmed
    QString faceWords() const;                 // the words of the last Words action (gWords)
    int faceCno() const;                       // txtCno as a number, 0 when none
    // The register's text columns by the captions of their fields here
    // ("party" is "Pay Against"), for the messages that refuse a text.
    QHash<QString, QString> fieldNames() const;

    // Event handlers; a key handler returns the key to pass on (0: swallowed).
    int Text3_KeyPress(int KeyAscii);
    void Combo1_KeyPress(int KeyAscii);
    void Combo1_LostFocus();
    void dt_KeyDown(int KeyCode);
    void dt_LostFocus();
    void Text1_GotFocus();
    void Text1_KeyPress(int KeyAscii);
    void txtCno_LostFocus();
    void txtCno_Rejected();  // a key the box refused: the user is told
    void Label8_Change();

public slots:
    void Command1_Click();  // Words
    void Command5_Click();  // Save
    void ren_Click();       // menu "Clear"
    void chSec_Click();
    void Text1_Change();

private:
    void buildEntry();
    // After a Save: "Record Saved ", the entry cleared and the account's
    // next number in the box.
    void savedClear();
    void clearSaved();  // savedClear without its message
    // The payee as the last split left it, so a second split starts again
    // from the whole name while the face still shows that split.
    QString m_payeeWhole, m_payeeFirst, m_payeeRest;
    // --- end entry ---
    // --- shell ---
    // The window as an application window: load, activation, resize and
    // unload, the bottom bar's buttons, the keys, the notification-area icon,
    // leaving the program, and the popup menu `bank` with every item.
public:
    QPushButton* Command2;   // "&Print"
    QPushButton* Command3;   // "&Add Party": payee list without owner
    QPushButton* Cmmand5;    // "Menu": pops the menu up
    QPushButton* Command4;   // small button below the face: hides the window
    QFrame* Line1;           // the bar's upper edge
    QLabel* Image5;          // hidden decorative strip, as wide as the window
    QLabel* Image4;          // empty picture 1150 above the bottom edge
    QFrame* Shape1;          // hidden frame sized with the window
    QFrame* Picture1;        // hidden, handed to the colour theme
    QLabel* lblExit;         // hidden: its caption is the exit question
    QSystemTrayIcon* Tray = nullptr;  // only where the desktop has a notification area

    // Menu items besides those of the face (in menu order).
    QAction* ren;            // "Clear": runs the slot ren_Click() when the window has one
    QAction* addParty;
    QAction* chpv;
    QAction* findV;
    QAction* createacc;
    QAction* chkAutoformat;  // hidden
    QAction* upData;
    QAction* mnuSettings;
    QAction* chDate;
    QAction* backup;
    QAction* CompDet;
    QAction* rpt;
    QMenu* mnuUser;          // "Manage User"
    QAction* chgpass;
    QAction* addUser;
    QMenu* bpr;              // "Batch Printing"
    QAction* cbatch;
    QAction* bprint;
    QAction* impExcel;
    QAction* mbatch;         // hidden
    QAction* hideTool;
    QAction* max;
    QAction* min;
    QAction* abt;
    QAction* ext;

    // Where the menu is popped up from; each source sets the items' states
    // its own way before and after.
    enum class MenuSource { MenuButton, BarOrStamp, Face, CtrlM, Tray, Strip, Preview };
    // Pops `bank` up at pos (screen coordinates) and returns once it has
    // closed and the chosen item has run.
    void popupMenu(MenuSource source, const QPoint& pos);
    // Design mode as the menu and the resize handler see it: the caption
    // of newbank equals that of cap1.
    // Enables every item that opens a window by whether that window exists
    // in this build and, for the ones reserved to "Admin", by gUserType.
    void refreshMenuItems();

    // Shows the window again after "Minimize" (from the task bar or hidden),
    // in front and active; the icon bar's icons that work on it call it.
    void bringBack();

    void Form_Activate();
    void Form_Unload();
    // The window's key preview; true when the key was a shortcut of its own.
    bool Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void cmbRefresh();

public slots:
    void Command3_Click();
    void Cmmand5_Click();
    void Command4_Click();
    void addParty_Click();
    void chpv_Click();
    void findV_Click();
    void createacc_Click();
    void chkAutoformat_Click();
    void upData_Click();
    void mnuSettings_Click();
    void chDate_Click();
    void backup_Click();
    void CompDet_Click();
    void rpt_Click();
    void chgpass_Click();
    void addUser_Click();
    void cbatch_Click();
    void bprint_Click();
    void impExcel_Click();
    void mbatch_Click();
    void hideTool_Click();
    void max_Click();
    void min_Click();
    void abt_Click();
    void ext_Click();
    // The notification-area icon: a click brings the window back; the
    // right button (2) opens the menu with "Exit" disabled.
    void Tray_Click();
    void Tray_MouseDown(int button);

private:
    void buildShell();
    void buildShellMenu();
    void loadShell();
    void layoutShell();
    void showTray();
    // "Minimize" and the hidden button: the strip goes, the window is
    // minimized (minimize, or no notification-area icon) and hidden (with one).
    void putAway(bool minimize);
    QAction* menuItem(QMenu* menu, QAction* before, const char* name, const QString& caption);
    // --- end shell ---
    // --- print hand-off ---
    // The "&Print" action hands the filled face to the print engine; the
    // windows that print through the face (batch, register, voucher) drive
    // it with printDriven. Bodies in frmMain_print.cpp.
public:
    QLabel* lbl3 = nullptr;  // hidden: message just before the preview opens (language file)
    QLabel* lblTooWide = nullptr;  // hidden: a text too wide for its box even when shrunk (language file)
    // The face holds a printed cheque whose record failed (PrintFace hook).
    void keepUnrecorded(const PrintEngine::FaceSnapshot& face);
    // The held leaf shown on the face again, as it went to the printer.
    void showHeldLeaf();

    // The face as the print engine takes it: every field with its place,
    // font and text, the captions, the stamp and the logo.
    PrintEngine::FaceSnapshot faceSnapshot() const;
    // Copies the face into the preview and shows it, owned by this window.
    void fillPreview();
    // True, after telling the user, while the face is being designed; the
    // register's drivers stop there.
    bool refusedInDesign() override;
    bool refusedWhileHolding() override;
    // refusedWhileHolding(), saying what was refused (the message label).
    bool refusedWhileHolding(const QLabel* refusal);
    // Fills the face, runs "&Words" and then the Print action as a driving
    // window; the switches and the account are the driver's to set first.
    // True when the cheque was printed.
    bool printDriven(const DrivenCheque& cheque) override;
    // Its first half: the face filled and "&Words" run; false when the
    // cheque needs words and got none.
    bool fillDriven(const DrivenCheque& cheque);
    QString faceAccountName() const override { return Label6->text(); }
    QStringList payeeNames() const override;
    void clearSecurityCheque() override { chSec->setChecked(false); }

public slots:
    // The Print action. A print started at the face (the button, the
    // cheque-number check) is interactive whatever switches a driving window
    // left set; Origin::Driver lets the batch and reprint switches rule.
    // True when the cheque was printed (batch and reprint mode only: an
    // interactive print only opens the preview).
    bool Command2_Click(PrintHandoff::Origin origin = PrintHandoff::Origin::User);

private:
    void buildPrint();
    // --- end print hand-off ---
};
