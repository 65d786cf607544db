#pragma once
// The filled cheque face as the print engine receives it: a plain value that
// the cheque window fills at "&Print" and that the preview, the dispatcher,
// the renderers and the recording work from. It keeps the cheque after the
// face has been cleared, so later copies and the recording see what was
// printed. Places and sizes are twips from the top-left corner of the leaf.

#include <QDate>
#include <QImage>
#include <QRect>
#include <QHash>
#include <QString>
#include <optional>

#include "data/NumberedCheque.h"

namespace PrintEngine {

// One text field of the face.
struct FaceField {
    QString text;
    QRect rect;  // twips
    QString family = QStringLiteral("Arial");
    double pointSize = 12.0;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool visible = true;
};

// A picture of the face at its place. The crossing stamp keeps its picture's
// own size on the face (pixels x 15 twips); the logo is stretched to its box.
struct FacePicture {
    QImage image;  // null: no picture
    QRect rect;    // twips
};

struct FaceSnapshot {
    QSize chequeSize;  // mWidth x mHight, twips

    FaceField reference;     // Text3
    FaceField payee;         // Combo1, with the print alignment changeAlign gave it
    FaceField payee2;        // txtPay2, the second payee line
    FaceField words1;        // Text2
    FaceField words2;        // Text6
    FaceField figures;       // Text1, as the Words action formatted it
    FaceField date;          // dt: place and font; the text comes from chequeDate
    FaceField payeeCaption;  // Label2 "Pay Against  "
    FaceField wordsCaption;  // Label3 "Words  "
    FaceField amountCaption; // Label4 "Amount  "
    FaceField dateCaption;   // Label5 "Date "
    // The register's text columns by the captions of their fields on the
    // face, for the messages that refuse a text (Schema::FieldNames).
    QHash<QString, QString> fieldNames;

    FacePicture stamp;  // Image3
    FacePicture logo;   // Logo

    int accountKey = 0;    // MBankauto, 0 for none
    QString accountName;   // Label6
    QDate chequeDate;      // dt's date; 2000-01-01 marks a security cheque
    bool security = false; // chSec ticked
    // The figures read as a number (the symbol, "," and blanks taken out);
    // 0 for empty figures, nothing when they do not read as a number.
    std::optional<double> amount = 0.0;
    QString cno;    // txtCno
    // The number box holds what a failed read of the next number left there:
    // the record reads the next number again instead of taking it.
    bool cnoFromFailure = false;
    QString words;  // gWords of the last Words action
    // The leaf's hold on its record: every record of it sends the same key,
    // so the leaf is never stored twice, and its last record whose commit
    // went unanswered (it may be in the register) is asked about first.
    Db::UnsureWrite recordHold;
};

// The figures of the face as the register stores them: every occurrence of
// the currency symbol removed, then every blank and thousands separator;
// "" reads as 0. Nothing when what is left is not a number.
std::optional<double> amountFromFigures(const QString& figures, const QString& symbol);

// The date of a security cheque.
inline QDate securityDate() { return QDate(2000, 1, 1); }

}  // namespace PrintEngine
