/*
 * Builds the item lists of a print. previewItems lays out the face's texts, raised grey captions
 * and pictures, then fits each text's size to its box. printFormItems copies those fitted items
 * into the print form's names, sizes and drawing order, so both show the same sizes. tooWideField
 * runs the same chain to find a printed text that fits at no size.
 */
#include "print/PrintForm.h"

#include <QRegularExpression>

#include "data/Globals.h"
#include "masters/ChequeDate.h"
#include "runtime/modReg.h"

namespace PrintEngine {

namespace {
ChequeItem text(const QString& name, const FaceField& field)
{
    ChequeItem item;
    item.name = name;
    item.field = field;
    return item;
}

ChequeItem picture(const QString& name, const FacePicture& pic)
{
    ChequeItem item;
    item.name = name;
    item.kind = ChequeItem::Kind::Picture;
    item.field.rect = pic.rect;
    item.picture = pic.image;
    return item;
}

// A grey caption of the preview, raised above the face's caption.
ChequeItem caption(const QString& name, const FaceField& face, int raise, bool keepHeight)
{
    ChequeItem item = text(name, face);
    // The box is moved up by raise twips; with keepHeight it is 195 twips high whatever height the
    // face gave.
    item.field.rect = QRect(face.rect.left(), face.rect.top() - raise, face.rect.width(),
                            keepHeight ? 195 : face.rect.height());
    item.field.family = QStringLiteral("MS Sans Serif");
    item.field.pointSize = 8.25;
    item.field.bold = true;
    item.field.italic = false;
    item.field.align = Qt::AlignLeft;
    item.colour = QColor(192, 192, 192);
    // It stands just left of its field: a caption wider than its box would
    // run into the field's text, so it takes a smaller size of its font.
    static const QRegularExpression trailingBlanks(QStringLiteral("\\s+$"));
    const QString shown = QString(item.field.text).remove(trailingBlanks);
    // Steps down by quarter points while the text, without trailing blanks, is wider than the box,
    // never below 6: from 8.25, nine steps reach 6.0 and the loop stops there even if it still
    // overflows.
    while (item.field.pointSize - 0.25 >= 6.0 &&
           textAdvance(item.field, shown) > item.field.rect.width())
        item.field.pointSize -= 0.25;
    return item;
}

QRect resized(const QRect& r, int width, int height) { return QRect(r.left(), r.top(), width, height); }

}  // namespace

QRect clearOfCaption(const QRect& line, const QRect& caption)
{
    constexpr int kGap = 60;
    const bool onTheLine = caption.top() <= line.bottom() && caption.bottom() >= line.top();
    if (!onTheLine || caption.left() <= line.left() || caption.left() > line.right())
        return line;
    QRect cut = line;
    cut.setRight(qMax(line.left(), caption.left() - kGap) - 1);
    return cut;
}

namespace {
// The printed texts by the name a refusal gives them.
struct Printed {
    const char* item;
    const char* name;
};
constexpr Printed kPrinted[] = {
    {"Label8", "payee"},          {"txtPay2", "second payee line"},   {"Label9", "amount in words"},
    {"Label12", "second line of the amount in words"}, {"Label10", "amount"}, {"Label17", "date"},
    {"Label1", "reference"},
};
}  // namespace

QString chequeDateText(const QDate& date)
{
    // An invalid date and the security marker both give an empty text, so a security cheque prints
    // no date.
    if (!date.isValid() || date == securityDate())
        return QString();
    // Users write the pattern with "mm" for the month.
    return ChequeDate::format(date, gChqDateFmt);
}

ChequeItems previewItems(const FaceSnapshot& face)
{
    ChequeItems items;

    ChequeItem ref = text(QStringLiteral("Label1"), face.reference);
    items << ref;

    ChequeItem payee = text(QStringLiteral("label8"), face.payee);
    payee.field.rect = resized(face.payee.rect, face.payee.rect.width(), 285);
    payee.field.align = Qt::AlignLeft;
    items << payee;

    ChequeItem w1 = text(QStringLiteral("label9"), face.words1);
    w1.field.align = Qt::AlignLeft;
    ChequeItem w2 = text(QStringLiteral("Label12"), face.words2);
    w2.field.align = Qt::AlignLeft;
    items << w1 << w2;

    ChequeItem figures = text(QStringLiteral("label10"), face.figures);
    // Figures and date keep their face position but take fixed preview sizes; printFormItems sizes
    // them again.
    figures.field.rect = resized(face.figures.rect, 1815, 285);
    items << figures;

    ChequeItem date = text(QStringLiteral("Label17"), face.date);
    date.field.rect = resized(face.date.rect, 1575, 285);
    date.field.text = chequeDateText(face.chequeDate);
    date.field.align = Qt::AlignLeft;
    items << date;

    items << caption(QStringLiteral("Label2"), face.payeeCaption, 52, false)
          << caption(QStringLiteral("Label3"), face.wordsCaption, 50, false)
          << caption(QStringLiteral("Label4"), face.amountCaption, 50, false)
          << caption(QStringLiteral("Label5"), face.dateCaption, 50, true);

    ChequeItem pay2 = text(QStringLiteral("txtPay2"), face.payee2);
    pay2.field.align = Qt::AlignLeft;
    items << pay2;

    // The second words line stops short of the "Amount" caption.
    const ChequeItem* amountCaption = findItem(items, QStringLiteral("Label4"));
    // Runs after the captions are in the list, since the cut needs the Amount caption's raised
    // box.
    if (ChequeItem* line = findItem(items, QStringLiteral("Label12")); line && amountCaption)
        line->field.rect = clearOfCaption(line->field.rect, amountCaption->field.rect);

    // Each text takes the size that fits its box here, and the print form
    // copies it, so paper and screen show the same size.
    for (ChequeItem& item : items) {
        if (item.kind == ChequeItem::Kind::Text)
            fitToBox(item.field);
    }

    items << picture(QStringLiteral("Image1"), face.stamp) << picture(QStringLiteral("Logo"), face.logo);
    return items;
}

std::optional<ChequeItems> printFormItems(const ChequeItems& preview, QString* error)
{
    // Read on every call; an empty or non-numeric value stops the form, and the reason is written
    // only when error is given.
    const QString refSetting = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"),
                                                  QStringLiteral("Ref"))
                                   .trimmed();
    bool isNumber = false;
    const double ref = refSetting.toDouble(&isNumber);
    if (!isNumber) {
        if (error)
            *error = QStringLiteral("The setting Settings\\Ref is not a number: \"%1\".").arg(refSetting);
        return std::nullopt;
    }

    // A name missing from the preview yields a default item, so the form still holds an entry
    // under its print name.
    auto from = [&](const char* name) {
        const ChequeItem* item = findItem(preview, QString::fromLatin1(name));
        return item ? *item : ChequeItem();
    };
    auto named = [](ChequeItem item, const char* name) {
        item.name = QString::fromLatin1(name);
        // Every copied item is drawn in black, which also replaces the preview captions' grey.
        item.colour = Qt::black;
        return item;
    };

    ChequeItem pay2 = named(from("txtPay2"), "txtPay2");
    pay2.field.rect.setHeight(255);

    ChequeItem stamp = named(from("Image1"), "Image1");
    ChequeItem logo = named(from("Logo"), "Logo");

    // The captions are carried along but never shown on paper.
    auto hidden = [&](const char* name) {
        ChequeItem item = named(from(name), name);
        item.field.visible = false;
        return item;
    };

    ChequeItem reference = named(from("Label1"), "Label1");
    // Kept only when Ref reads exactly 1 ("1.0" does); 0 or 2 clears it.
    if (!(ref == 1 && !reference.field.text.isEmpty()))
        reference.field.text.clear();

    ChequeItem date = named(from("Label17"), "Label17");
    date.field.rect.setSize(QSize(1815, 255));

    ChequeItem figures = named(from("label10"), "Label10");
    figures.field.rect.setSize(QSize(1815, 495));
    // Each spaced period becomes three blanks, so the text keeps its length.
    figures.field.text.replace(QStringLiteral(" . "), QStringLiteral("   "));

    ChequeItem words2 = named(from("Label12"), "Label12");
    ChequeItem words1 = named(from("label9"), "Label9");
    ChequeItem payee = named(from("label8"), "Label8");
    payee.field.rect.setHeight(375);

    ChequeItems form;
    form << pay2 << stamp << hidden("Label5") << hidden("Label3") << hidden("Label2") << hidden("Label4")
         << logo << reference << date << figures << words2 << words1 << payee;
    return form;
}

QString tooWideField(const FaceSnapshot& face) { return tooWideField(previewItems(face)); }

QString tooWideField(const ChequeItems& preview)
{
    // A setting that stops the print is reported by the print itself; until
    // then every text that may be printed is checked.
    const std::optional<ChequeItems> form = printFormItems(preview, nullptr);
    // With an unreadable Ref the preview's own items are checked, reference included; otherwise an
    // unprinted reference is already cleared and skipped.
    const ChequeItems& printed = form ? *form : preview;
    // The order of kPrinted, not of the items, decides which field is named when several overflow.
    for (const Printed& p : kPrinted) {
        // The print form spells some of the preview's names with a capital.
        for (const ChequeItem& item : printed) {
            if (item.name.compare(QLatin1String(p.item), Qt::CaseInsensitive) == 0 && item.field.visible &&
                !item.field.text.isEmpty() && !fittedPointSize(item.field))
                return QString::fromLatin1(p.name);
        }
    }
    return QString();
}

}  // namespace PrintEngine
