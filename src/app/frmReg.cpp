/*
 * Builds the about box once: the about picture in a boxed frame above a strip holding the default
 * "&Ok" button, which closes the box. Form_Load fixes the size to the layout's hint and centres
 * the box, and showDialog reruns it when the box moves to a new owner before showing it modal.
 */
#include "app/frmReg.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "ui/WindowPlace.h"
#include "data/MainMod.h"

frmReg::frmReg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReg"));
    setWindowTitle(QStringLiteral("About Quill Works..."));
    // Fixed dialog border, no minimize or maximize button.
    setWindowFlags(WindowSetup::fixedDialogFlags());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    auto* frameLayout = new QVBoxLayout(Frame1);
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    // A missing picture file leaves the label empty and the box smaller.
    Image2->setPixmap(QPixmap(QDir(MainMod::programDir()).filePath(QStringLiteral("Icons/about.png"))));
    Image2->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(Image2);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 8, 8, 8);
    top->addWidget(Frame1);
    outer->addLayout(top);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    auto* strip = new QHBoxLayout(Picture1);
    Command1 = new QPushButton(QStringLiteral("&Ok"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    strip->addStretch();
    strip->addWidget(Command1);
    outer->addWidget(Picture1);

    connect(Command1, &QPushButton::clicked, this, &frmReg::Command1_Click);
    Form_Load();
}

void frmReg::Form_Load()
{
    prepareWindow(this);
    adjustSize();
    // The size is fixed to the layout's hint so the box cannot be resized; it is rerun after a
    // change of owner.
    setFixedSize(sizeHint());
    WindowPlace::centre(this);
}

void frmReg::Command1_Click() { close(); }

// "&Ok" is also the cancel button: Esc unloads the box as it does.
void frmReg::keyPressEvent(QKeyEvent* e)
{
    // Esc with a modifier goes on to QDialog's default handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmReg::showDialog(QWidget* owner)
{
    frmReg* box = Forms::get<frmReg>();
    // Qt's setParent resets the window flags, so the current flags are passed back to keep it a
    // fixed dialog; Form_Load then centres it again.
    if (owner && box->parentWidget() != owner) {
        box->setParent(owner, box->windowFlags());
        box->Form_Load();
    }
    // show() returns at once, unlike exec(); the modality only blocks input to the other windows.
    box->setModal(true);
    box->show();
    box->raise();
    box->activateWindow();
}
