/*
 * Colours a window and its controls by theme, choosing the controls by their object names.
 * applyTheme reads a theme's base and accent pair from themeColours and gives each matching
 * control its colour through setBackground. setBackground takes its text colour from inkOn, which
 * compares luminance contrasts against black and white, and its disabled text colour from
 * disabledInk. Grids named "FG", "fg" or "FG1" also get accent headers and selection and a minimum
 * row height.
 */
#include "kit/MODThm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit/FontMatch.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"

namespace MODThm {
namespace {

// Text stays readable on whatever background a theme gives, and a disabled
// control still looks disabled.
void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(w->backgroundRole(), c);
    // On the Olive base (228,251,198), inkOn picks black, and the disabled text becomes
    // (114,125,99).
    setInk(p, w->foregroundRole(), inkOn(c), c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setFontName(QWidget* w, const QString& name)
{
    QFont f = w->font();
    f.setFamilies({name});
    w->setFont(f);
}

void themeGrid(QWidget* w, const Colours& c)
{
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view)
        return;
    QPalette p = view->palette();
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    view->setPalette(p);
    QFont f = view->font();
    // Grids keep this one bold font whatever the interface language is.
    f.setFamilies({QStringLiteral("MS Sans Serif")});
    f.setBold(true);
    view->setFont(f);
    if (auto* table = qobject_cast<QTableView*>(view)) {
        for (QHeaderView* h : {table->horizontalHeader(), table->verticalHeader()}) {
            QPalette hp = h->palette();
            // The headers swap the pair: an accent background with base-coloured text.
            for (auto role : {QPalette::Button, QPalette::Window})
                hp.setColor(role, c.accent);
            for (auto role : {QPalette::ButtonText, QPalette::WindowText})
                hp.setColor(role, c.base);
            h->setPalette(hp);
        }
        QHeaderView* rows = table->verticalHeader();
        // A default row height below 320 twips is raised to it; a larger default is left as it is.
        const int minRow = WindowSetup::twipsToPixels(320);
        rows->setMinimumSectionSize(minRow);
        if (rows->defaultSectionSize() < minRow)
            rows->setDefaultSectionSize(minRow);
    }
}

}  // namespace

Colours themeColours(const QString& theme)
{
    if (theme == QLatin1String("Olive"))
        return {QColor(228, 251, 198), QColor(18, 149, 56)};
    if (theme == QLatin1String("Blue"))
        return {QColor(222, 220, 241), QColor(111, 104, 193)};
    if (theme == QLatin1String("Dark"))
        return {QColor(224, 224, 224), QColor(100, 100, 100)};
    if (theme == QLatin1String("System")) {
        // The desktop's own colours: the inactive window colour and the
        // selection highlight.
        const QPalette p = QApplication::palette();
        // "System" follows the desktop palette, so its pair changes with the desktop's colours.
        return {p.color(QPalette::Inactive, QPalette::Window), p.color(QPalette::Active, QPalette::Highlight)};
    }
    if (theme == QLatin1String("Classic"))
        return {QColor(255, 255, 255), QColor(0, 0, 0)};
    if (theme == QLatin1String("Brown"))
        return {QColor(208, 192, 176), QColor(86, 30, 20)};
    if (theme == QLatin1String("Sky"))
        return {QColor(191, 235, 255), QColor(36, 146, 255)};
    // Every name not matched above gets this pair.
    return {QColor(244, 185, 159), QColor(182, 69, 20)};
}

QString labelFont(const QString& langName)
{
    for (const char* l : {"Russian", "Arabic", "French", "German"})
        if (langName == QLatin1String(l))
            return QStringLiteral("MS Sans Serif");
    return QStringLiteral("Arial");
}

void applyTheme(QWidget* window, QWidget* strip, const QString& theme)
{
    if (!window)
        return;
    // Runs before any font name is set below.
    FontMatch::installSubstitutes();
    const Colours c = themeColours(theme);
    const QString font = labelFont(gLangName);
    for (QObject* o : WindowSetup::controls(window)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        const QString name = w->objectName();
        // The steps run in this order; a later one overrides an earlier one.
        if (qobject_cast<QLabel*>(w))
            setFontName(w, font);
        // A zero fixed height hides "Image1" without changing its visibility.
        if (name == QLatin1String("Image1"))
            w->setFixedHeight(0);
        if (qobject_cast<QGroupBox*>(w))
            setFontName(w, font);
        if (qobject_cast<QDateTimeEdit*>(w))
            setFontName(w, font);
        // The name tests use contains, so "Command1" matches; a name that matches several tests
        // keeps the colour of the last one that matched.
        if (name.contains(QLatin1String("Command")))
            setBackground(w, c.accent);
        if (name.contains(QLatin1String("Frame")))
            setBackground(w, c.base);
        if (name.contains(QLatin1String("label17")))
            setBackground(w, c.accent);
        if (name.contains(QLatin1String("Shape1"))) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, c.accent);
            w->setPalette(p);
        }
        if (name.contains(QLatin1String("Check")))
            setBackground(w, c.base);
        if (name == QLatin1String("chSec"))
            setBackground(w, c.accent);
        if (name.contains(QLatin1String("Option")))
            setBackground(w, c.base);
        if (name == QLatin1String("FG") || name == QLatin1String("fg") || name == QLatin1String("FG1"))
            themeGrid(w, c);
    }
    // Every window except "frmPrevew" gets the base colour, and its strip gets the accent.
    if (window->objectName() != QLatin1String("frmPrevew")) {
        setBackground(window, c.base);
        if (strip)
            setBackground(strip, c.accent);
    } else {
        // The print preview must look like paper; its strip keeps the colour
        // it has, not the window's.
        if (strip) {
            QPalette p = strip->palette();
            // The strip's palette is given the background colour it shows at this moment, so the
            // window's new colour below does not change it.
            p.setColor(strip->backgroundRole(), backgroundOf(strip));
            strip->setPalette(p);
        }
        if (auto* l6 = window->findChild<QWidget*>(QStringLiteral("Label6")))
            setBackground(l6, c.accent);
        setBackground(window, Qt::white);
    }
}

QColor backgroundOf(const QWidget* w)
{
    return w ? w->palette().color(w->backgroundRole()) : QColor();
}

double luminance(const QColor& c)
{
    // Each channel is first turned from sRGB into linear light: white gives 1, black gives 0, and
    // mid-grey 0.5 gives about 0.214.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 offsets keep the ratio finite; white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor inkOn(const QColor& background)
{
    const QColor white(Qt::white), black(Qt::black);
    // When the two contrasts are equal, black wins.
    return contrast(white, background) > contrast(black, background) ? white : black;
}

QColor disabledInk(const QColor& ink, const QColor& background)
{
    // Each channel is the integer mean of ink and background, so the result always lies between
    // the two.
    return QColor((ink.red() + background.red()) / 2, (ink.green() + background.green()) / 2,
                  (ink.blue() + background.blue()) / 2);
}

void setInk(QPalette& palette, QPalette::ColorRole role, const QColor& ink, const QColor& background)
{
    palette.setColor(role, ink);
    palette.setColor(QPalette::Disabled, role, disabledInk(ink, background));
}

}  // namespace MODThm
