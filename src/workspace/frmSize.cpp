/*
 * A modal picker that fills gFontSize with a font size chosen from a fixed list. pick throws away
 * any earlier instance, makes a fresh one (optionally reparented to owner), runs it with exec,
 * unloads it and returns gFontSize. Form_Load empties gFontSize before filling the list, so it
 * stays empty unless Ok sets it.
 */
#include "workspace/frmSize.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "kit/modLang.h"
#include "data/Globals.h"
#include "masters/DesignLimits.h"

using WindowSetup::addControl;

frmSize::frmSize(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSize"));
    setWindowTitle(QStringLiteral("Select Font Size"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(WindowSetup::twipsToPixels(3525), WindowSetup::twipsToPixels(690));
    Label1 = addControl<QLabel>(this, QStringLiteral("Label1"), 120, 195, 1035, 255, QStringLiteral("Select Size"));
    cmbSize = addControl<QComboBox>(this, QStringLiteral("cmbSize"), 1200, 150, 1095, 315);
    cmbSize->setEditable(false);
    Command1 = addControl<QPushButton>(this, QStringLiteral("Command1"), 2400, 135, 975, 345, QStringLiteral("Ok"));
    Picture1 = addControl<QFrame>(this, QStringLiteral("Picture1"), 0, 600, 3525, 90);
    Picture1->setAutoFillBackground(true);
    QPalette band = Picture1->palette();
    band.setColor(QPalette::Window, QColor(0x85, 0xCD, 0x8E));  // &H008ECD85&
    Picture1->setPalette(band);
    connect(Command1, &QPushButton::clicked, this, &frmSize::Command1_Click);
    Form_Load();
}

void frmSize::Form_Load()
{
    // The picker keeps its designed colours; only the captions are translated.
    modLang::applyLang(gLangIndex, this);
    // Emptied here so that closing the window without Ok leaves "" for pick to return.
    gFontSize.clear();
    addSize();
}

void frmSize::addSize()
{
    cmbSize->clear();
    // Both DesignLimits bounds are included.
    for (int size = DesignLimits::kMinFontSize; size <= DesignLimits::kMaxFontSize; ++size)
        cmbSize->addItem(QString::number(size));
    // Index -1 leaves nothing selected, so Ok pressed before a pick stores an empty currentText.
    cmbSize->setCurrentIndex(-1);
}

void frmSize::Command1_Click()
{
    gFontSize = cmbSize->currentText();
    accept();
}

QString frmSize::pick(QWidget* owner)
{
    // A fresh window each time: the list starts with nothing picked.
    Forms::unload<frmSize>();
    frmSize* f = Forms::get<frmSize>();
    if (owner)
        f->setParent(owner, f->windowFlags());
    f->exec();
    // The value survives in gFontSize after the window is unloaded.
    Forms::unload<frmSize>();
    return gFontSize;
}
