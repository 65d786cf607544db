#include "print/frmPrevew.h"

#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScopedValueRollback>
#include <QTimer>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"
#include "print/ChequePrinter.h"
#include "print/ChequeRecord.h"
#include "print/FeedMode.h"
#include "print/PrintForm.h"
#include "print/frmPrev.h"
#include "ui/Dialogs.h"
#include "runtime/ErrorDetail.h"
#include "runtime/modReg.h"
#include "ui/DeskWait.h"

using namespace PrintEngine;

namespace {
bool s_printing = false;
bool s_recorded = false;  // the last print's cheque went into the register
bool s_duplicate = false;  // under a number another cheque carries too

std::function<void()>& driverCancel()
{
    static std::function<void()> cancel;
    return cancel;
}

// A red deep enough to read on white (pure red does not quite).
const QColor kHintRed(200, 0, 0);

QLabel* hiddenLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->hide();
    return label;
}

QFont captionFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}
}  // namespace

frmPrevew::frmPrevew(QWidget* parent) : ChequeSheet(parent)
{
    setObjectName(QStringLiteral("frmPrevew"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setFocusPolicy(Qt::StrongFocus);

    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAutoFillBackground(true);
    Label6->setFixedHeight(toPixels(615));

    Label11 = new QLabel(QStringLiteral("Press 'Enter' key to Print 'Esc' to Cancel"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setFont(captionFont());
    Label11->setGeometry(toPixels(120), 0, toPixels(4095), toPixels(255));
    // The hint stands on the paper's white, not on the coloured bar beneath
    // it, so that both its colours read on every theme.
    Label11->setAutoFillBackground(true);
    QPalette hint = Label11->palette();
    hint.setColor(QPalette::Window, Qt::white);
    hint.setColor(QPalette::WindowText, Qt::black);
    Label11->setPalette(hint);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setStyleSheet(QStringLiteral("#Shape1 { border: 4px solid rgb(133, 205, 142); background: transparent; }"));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();

    lblPrinter = hiddenLabel(this, "lblPrinter", QStringLiteral("Select settings and set printer and try again."));
    lblOrient = hiddenLabel(this, "lblOrient",
                            QStringLiteral("Select settings and set printer orientation and try again."));
    lblRecord = hiddenLabel(this, "lblRecord", QStringLiteral("Do you want to Record this Details?      "));
    lblWritten = hiddenLabel(this, "lblWritten", QStringLiteral("The cheque was printed to the file %1"));
    lblUnrecorded = hiddenLabel(this, "lblUnrecorded",
                                QStringLiteral("The cheque was printed but not recorded. "
                                               "It stays on the cheque window; Save records it."));
    lblRun = hiddenLabel(this, "lblRun", QStringLiteral("The run prints by itself: 'Esc' stops it"));
    lblDuplicate = hiddenLabel(this, "lblDuplicate",
                               QStringLiteral("Another cheque of this account was recorded under the number %1 "
                                              "meanwhile. This cheque is recorded under its printed number %1 too: "
                                              "the register now holds two cheques numbered %1."));

    for (QWidget* w : findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &frmPrevew::Timer1_Timer);
    Timer1->start();

    prepareWindow(this);
    resize(toPixels(7200), toPixels(3000));
}

bool frmPrevew::printing() { return s_printing; }

bool frmPrevew::recordedLast() { return s_recorded; }

bool frmPrevew::duplicateLast() { return s_duplicate; }

void frmPrevew::setDriverCancel(std::function<void()> cancel) { driverCancel() = std::move(cancel); }

void frmPrevew::fillPreview(const FaceSnapshot& face) { fillPreview(face, previewItems(face)); }

void frmPrevew::fillPreview(const FaceSnapshot& face, const ChequeItems& items)
{
    setDriven(false);
    m_face = face;
    if (QWidget* owner = PrintFace::owner(); owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    setSheet(items, face.chequeSize);
    if (const QScreen* screen = this->screen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    activateWindow();
    setFocus();
}

void frmPrevew::refill(const FaceSnapshot& face, const ChequeItems& items)
{
    // A run's next cheque: the preview already stands where it was put.
    if (!isVisible() || (PrintFace::owner() && parentWidget() != PrintFace::owner())) {
        fillPreview(face, items);
    } else {
        m_face = face;
        setSheet(items, face.chequeSize);
    }
    setDriven(true);
}

void frmPrevew::setDriven(bool driven)
{
    if (driven == m_driven)
        return;
    // The hint's text is the language file's: kept, not written again.
    if (driven)
        m_enterHint = Label11->text();
    Label11->setText(driven ? lblRun->text() : m_enterHint);
    m_driven = driven;
}

void frmPrevew::placeBand()
{
    const int h = height(), w = width();
    Label6->setGeometry(0, h - toPixels(600), w, toPixels(615));
    Shape1->setGeometry(0, 0, w + toPixels(20), h);
}

void frmPrevew::Form_Activate() { Label11->move(Label11->x(), height() - toPixels(280)); }

bool frmPrevew::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void frmPrevew::resizeEvent(QResizeEvent* event)
{
    placeBand();
    Form_Activate();
    QWidget::resizeEvent(event);
}

void frmPrevew::Timer1_Timer()
{
    QPalette pal = Label11->palette();
    const bool red = pal.color(QPalette::WindowText) == kHintRed;
    pal.setColor(QPalette::WindowText, red ? QColor(Qt::black) : kHintRed);
    Label11->setPalette(pal);
}

void frmPrevew::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Form_KeyDown(27);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Form_KeyDown(13);
        break;
    case Qt::Key_Space:
        break;  // prints nothing, and goes to no other window
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmPrevew::Form_KeyDown(int keyCode)
{
    if (keyCode == 27 && driverCancel()) {
        // A copy of the hook: stopping the run clears it.
        const std::function<void()> cancel = driverCancel();
        cancel();
    }
    if (s_printing)
        return;
    if (keyCode == 27) {
        unloadLater<frmPrevew>();
        PrintFace::clearSecondPayee();
    } else if (keyCode == 13 && !m_driven) {
        // A run's cheque is printed by the run: Enter would print its leaf again.
        printAll();
    }
}

void frmPrevew::printAll()
{
    gCopyNo = 0;
    const int copies = gPrintCount;
    QPointer<frmPrevew> self(this);
    m_written.clear();
    for (int i = 1; i <= copies && self; ++i) {
        gCopyNo = i;
        self->startPrint(PrintMode::Interactive);
    }
    // A PDF printer leaves no paper to look at: say where the cheque went
    // (unless a failed record already said it).
    if (self && !m_written.isEmpty())
        MsgBox(takeWrittenNote(), QMessageBox::Ok, QMessageBox::Information);
}

QString frmPrevew::takeWrittenNote()
{
    if (m_written.isEmpty())
        return QString();
    QStringList files;
    for (const QString& f : std::as_const(m_written))
        files << QDir::toNativeSeparators(f);
    m_written.clear();
    return lblWritten->text().arg(files.join(QStringLiteral(", ")));
}

void frmPrevew::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        PrintFace::popupMenu(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void frmPrevew::getOrient()
{
    Printr = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"), QStringLiteral("Printer"),
                                QString());
    Orient = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"),
                                QStringLiteral("Orintation"), QString());
    if (Printr.isEmpty())
        MsgBox(lblPrinter->text());
    if (Orient.isEmpty()) {
        MsgBox(lblOrient->text());
        Orient = QStringLiteral("Portrait");
    }
}

std::optional<ChequeItems> frmPrevew::fillPrintForm(QString* error) const
{
    return printFormItems(items(), error);
}

bool frmPrevew::ADRC(QString* error, NumberedCheque::Result* result)
{
    DeskWait::begin();
    return recordPrinted(m_face, error, result);
}

bool frmPrevew::startPrint(PrintMode mode)
{
    if (s_printing)
        return false;
    QScopedValueRollback<bool> busy(s_printing, true);
    s_recorded = false;
    s_duplicate = false;
    return doPrint(mode);
}

bool frmPrevew::printOnPaper(const ChequeItems& form, QString* written)
{
    const auto fail = [](const QString& why) {
        MsgBox(why, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    };
    const FeedMode feed = feedModeFromText(Orient);

    // The print form, loaded hidden. It stays hidden for every feed: the
    // renderers draw its fields, and a picture of the window would be
    // printed nowhere.
    QPointer<frmPrev> printForm = Forms::get<frmPrev>();
    printForm->setForm(form, m_face.chequeSize);

    // The printer: the dialog of "Ask Always", else the stored device name.
    const QString askText = modReg::getSetting(QStringLiteral("quillet"), QStringLiteral("sec"),
                                               QStringLiteral("ask"))
                                .trimmed();
    bool askIsNumber = false;
    const double ask = askText.toDouble(&askIsNumber);
    if (!askIsNumber)
        return fail(QStringLiteral("The setting sec\\ask is not a number: \"%1\".").arg(askText));
    QString error;
    const auto printer = choosePrinter(Printr, ask != 0, &error);
    if (!printer)
        return fail(error);
    if (!printForm)
        return fail(QStringLiteral("The print was interrupted."));
    printer->setPageOrientation(orientationOf(feed));

    bool printed = false;
    if (feed == FeedMode::Portrait) {
        if (!printForm->printImage(*printer, &error))
            return fail(error);
        printed = true;
    } else {
        switch (feed) {
        case FeedMode::VistaLandscape:
            printed = printForm->redy3(*printer);
            break;
        case FeedMode::Landscape:
            printed = printForm->redy2(*printer);
            break;
        case FeedMode::ExLandscapeCenter:
            printed = printForm->redyE(*printer);
            break;
        case FeedMode::ExLandscape:
            printed = printForm->redyExl(*printer);
            break;
        default:
            printed = printForm->redy(*printer);
        }
    }
    if (printed && printer->outputFormat() == QPrinter::PdfFormat)
        *written = printer->outputFileName();
    return printed;
}

bool frmPrevew::doPrint(PrintMode mode)
{
    QPointer<frmPrevew> self(this);
    QString error;
    const auto form = fillPrintForm(&error);
    if (!form || !fitsRecord(m_face, &error)) {
        MsgBox(error, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    getOrient();
    QString written;
    if (!self || !printOnPaper(*form, &written))
        return false;  // nothing recorded, the entry stays as it was
    if (!written.isEmpty())
        m_written << written;

    bool record = false;
    switch (mode) {
    case PrintMode::Batch:
        record = gAddToReport;
        break;
    case PrintMode::Reprint:
        break;
    case PrintMode::Interactive:
        if (gCopyNo == gPrintCount)
            record = MsgBox(lblRecord->text(), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        break;
    }
    if (!self)
        return true;
    NumberedCheque::Result recorded;
    if (record && !(s_recorded = ADRC(&error, &recorded))) {
        if (mode != PrintMode::Interactive) {
            // A batch's leaf stays on the face for Save, under the number
            // it was printed with; the driver sees no new row and stops.
            PrintFace::keepUnrecorded(m_face);
            MsgBox(error, QMessageBox::Ok, QMessageBox::Critical);
            return true;
        }
        // The leaf is printed: the preview goes, so that no second Enter
        // prints it again, and the face keeps the cheque for Save.
        unloadLater<frmPrevew>();
        PrintFace::keepUnrecorded(m_face);
        // One message says both, so that the next click meets no second one;
        // the file printed to stands in it, before any detail of the
        // database's, which only "Show Details" shows.
        const Db::Told told = Db::splitDetail(error);
        // A record cut off may be stored: its own sentence says so, alone.
        QString text = recorded.told ? told.text : lblUnrecorded->text() + QStringLiteral("\n") + told.text;
        if (const QString note = takeWrittenNote(); !note.isEmpty())
            text += QStringLiteral("\n") + note;
        MsgBox(Db::withDetail(text, told.detail), QMessageBox::Ok, QMessageBox::Warning);
        return true;
    }

    // The leaf keeps its number: the user learns that another cheque carries
    // it too. A batch run counts such leaves in its end message instead.
    s_duplicate = s_recorded && recorded.duplicate;
    if (s_duplicate && mode == PrintMode::Interactive)
        MsgBox(lblDuplicate->text().arg(NumberedCheque::sixDigits(recorded.number)), QMessageBox::Ok,
               QMessageBox::Warning);

    // Only an Enter print closes the preview by itself; a batch or reprint
    // run leaves it to its driver.
    if (mode == PrintMode::Interactive && gCopyNo == gPrintCount)
        unloadLater<frmPrevew>();
    if (gPVPrint) {
        unloadLater<frmPrevew>();
        gPVPrint = false;
    }
    if (mode != PrintMode::Reprint)
        PrintFace::focusPayee();
    PrintFace::clearEntry();
    return true;
}
