/*
 * Holds the icon bar's fixed data and its layout arithmetic, all in twips: a static table of the
 * ten icons that icon() searches by control name, and the horizontal row laid out from rowOrder.
 * It also places the vertical window and the background picture, turns search.dat's text into the
 * browser pane's address, and picks the label font. Only the static tables persist between calls,
 * so the functions can be called in any order.
 */
#include "app/IconBar.h"

#include <cmath>

#include "data/MainMod.h"

namespace IconBar {

const std::array<Icon, 10>& icons()
{
    // Each image number and each label number from 0 to 9 appears once, and the vertical places
    // alternate between left 240 and 1440.
    static const std::array<Icon, 10> t = {{
        {"Image1", 0, "Select Bank", "Select Cheque", "frmMain.sssss", "selectbank", 240, 840},
        {"Image0", 5, "Batch Print", "Batch Printing", "frmBPrint", "batchprint", 1440, 840},
        {"Image2", 2, "Settings", "Settings", "frmSettings", "settings", 240, 2160},
        {"Image9", 3, "Design Chq", "Design Cheque", "frmMain.newbank_Click", "designchq", 1440, 2160},
        {"Image6", 4, "Add Bank", "Account List", "frmAccList", "addbank", 240, 3480},
        {"Image3", 1, "Add Payee", "Party Name", "frmPartyLst", "addpayee", 1440, 3480},
        {"Image8", 6, "Date Format", "Date Settings", "frmDate", "dateformat", 240, 4800},
        {"Image4", 7, "Reports", "Reports", "frmRep", "reports", 1440, 4800},
        {"Image7", 8, "Users", "Manage User", "frmUser", "users", 240, 6120},
        {"Image5", 9, "Exit", "Exit", "frmMain.ext_Click", "exit", 1440, 6120},
    }};
    return t;
}

// A linear search with an exact, case-sensitive match. The pointer points into the static table,
// so it stays valid, and an unknown name gives nullptr.
const Icon* icon(const QString& image)
{
    for (const Icon& i : icons())
        if (image == QLatin1String(i.image))
            return &i;
    return nullptr;
}

const QStringList& rowOrder()
{
    static const QStringList order = {"Image1", "Image9", "Image2", "Image3", "Image6",
                                      "Image0", "Image8", "Image4", "Image7", "Image5"};
    return order;
}

QRectF verticalWindow(double screenWidth, double screenHeight)
{
    // On a 15360 by 11520 screen this gives x 4020, width 11340 and height 10820.
    return QRectF(screenWidth - kWindowWidth, 0, kWindowWidth, screenHeight - 700);
}

Row horizontal(double screenWidth, double screenHeight)
{
    Row row;
    row.window = QRectF(0, 0, screenWidth, screenHeight / 7);
    // A whole number of twips, halves to the even neighbour.
    row.iconSize = std::nearbyint(screenHeight / 7 - 700);
    const double s = row.iconSize;
    double left = 200;
    for (const QString& name : rowOrder()) {
        const double size = name == QLatin1String("Image9") ? s + 30 : s;
        row.icons.insert(name, QRectF(left, 100, size, size));
        // The next icon steps by s, also after the wider Image9.
        left += s + 100;
    }
    return row;
}

QRectF backgroundPicture(const QSizeF& pane, const QSizeF& picture)
{
    // The picture is centred only when both sides fit: a pane of 12000 by 9000 with a picture of
    // 10000 by 8000 gives (1000, 500, 10000, 8000).
    if (pane.width() >= picture.width() && pane.height() >= picture.height())
        return QRectF((pane.width() - picture.width()) / 2, (pane.height() - picture.height()) / 2,
                      picture.width(), picture.height());
    return QRectF(QPointF(0, 0), pane);
}

QString searchAddress(const QString& text)
{
    // An empty line is an empty item: when the file's last line (before its
    // final line end) is empty, that empty item is the last one read.
    QString body = text;
    // One final line end is dropped first, with CRLF counting as one. If a line end remains, the
    // last line was empty, so "a\n\n" gives "" while "a\nb\n" goes on to readFields.
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    else if (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r')))
        body.chop(1);
    if (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r')))
        return QString();
    // readFields gets the original text, not the trimmed body, and an empty item list gives "".
    const QStringList items = MainMod::readFields(text);
    return items.isEmpty() ? QString() : items.last();
}

QString labelFont(const QString& langName)
{
    static const QStringList others = {"Arabic", "Russian", "French", "German"};
    return others.contains(langName) ? QStringLiteral("MS Sans Serif") : QStringLiteral("Century Gothic");
}

}  // namespace IconBar
