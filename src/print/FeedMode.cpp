/*
 * Turns the stored feed text into a FeedMode and back, and a mode into the page orientation and
 * the twip offset of the cheque's top-left corner. Both directions walk the same kNames table, so
 * one entry serves reading and writing. Offsets are plain arithmetic on the page and form sizes.
 */
#include "print/FeedMode.h"

namespace PrintEngine {

namespace {
struct Name {
    FeedMode mode;
    const char* text;
};
constexpr Name kNames[] = {
    {FeedMode::Portrait, "Portrait"},
    {FeedMode::LandscapeCenter, "Landscape Center"},
    {FeedMode::ExLandscapeCenter, "Ex-Landscape Center"},
    {FeedMode::Landscape, "Landscape"},
    {FeedMode::ExLandscape, "Ex-Landscape"},
    {FeedMode::VistaLandscape, "Vista Landscape"},
};
}  // namespace

FeedMode feedModeFromText(const QString& text)
{
    if (text.isEmpty())
        return FeedMode::Portrait;
    for (const Name& n : kNames) {
        if (text == QLatin1String(n.text))
            return n.mode;
    }
    // Any other non-empty text lands here, including a known name in another letter case, since
    // the comparison above is exact.
    return FeedMode::LandscapeCenter;
}

QString feedModeText(FeedMode mode)
{
    for (const Name& n : kNames) {
        if (n.mode == mode)
            return QString::fromLatin1(n.text);
    }
    return QString();
}

QPageLayout::Orientation orientationOf(FeedMode mode)
{
    return mode == FeedMode::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QPointF offsetOf(FeedMode mode, QSize page, QSize form)
{
    const double pw = page.width(), ph = page.height();
    const double fw = form.width(), fh = form.height();
    switch (mode) {
    case FeedMode::Portrait:
        return {0, 0};
    case FeedMode::LandscapeCenter:
        // Example: page 16838 x 11906 and form 9000 x 4000 give x = 7838 and y = 7906 / 2 - 100 =
        // 3853.
        return {pw - fw, (ph - fh) / 2 - 100};
    case FeedMode::ExLandscapeCenter:
        return {0, (ph - fh) / 2};
    case FeedMode::Landscape:
    case FeedMode::VistaLandscape:
        return {0, ph - fh};
    case FeedMode::ExLandscape:
        return {pw - fw, 0};
    }
    return {0, 0};
}

}  // namespace PrintEngine
