#include "kit/FontMatch.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace FontMatch {

double widthPerEm(const QFont& font)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QFont f(font);
    f.setPixelSize(1000);  // large enough that hinting does not round the advances
    return QFontMetricsF(f).horizontalAdvance(letters) / letters.size() / 1000.0;
}

const QList<Designed>& designedFonts()
{
    // Widths of the regular faces as the designed platform renders them.
    // The sans interface fonts of the windows are narrower than the wide
    // desktop sans fonts of Linux, which would cut their captions.
    static const QList<Designed> fonts = {
        {QStringLiteral("Arial"), 0.583, false},
        {QStringLiteral("Tahoma"), 0.536, false},
        {QStringLiteral("MS Sans Serif"), 0.536, false},
        {QStringLiteral("Century Gothic"), 0.592, false},
        {QStringLiteral("Times New Roman"), 0.563, true},
    };
    return fonts;
}

QStringList byWidth(const Designed& designed, const QStringList& sans, const QStringList& serif)
{
    QList<QPair<double, QString>> found;
    for (const QString& family : designed.serif ? serif : sans)
        if (QFontDatabase::hasFamily(family))
            found.append({std::abs(widthPerEm(QFont(family)) - designed.width), family});
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

void installSubstitutes()
{
    static const bool done = [] {
        // What the setup script installs (Liberation, DejaVu, Noto), and the
        // metric twins of other distributions.
        const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans Narrow")};
        const QStringList serif = {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                   QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("DejaVu Serif"),
                                   QStringLiteral("Noto Serif")};
        for (const Designed& d : designedFonts()) {
            if (QFontDatabase::hasFamily(d.family))
                continue;
            const QStringList substitutes = byWidth(d, sans, serif);
            if (!substitutes.isEmpty()) {
                QFont::removeSubstitutions(d.family);
                QFont::insertSubstitutions(d.family, substitutes);
            }
        }
        return true;
    }();
    Q_UNUSED(done);
}

}  // namespace FontMatch
