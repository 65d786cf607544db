#pragma once
// Upper, lower and proper case, letter by letter and independent of the
// machine's locale. Each letter maps to one letter, so a text keeps its
// length: ß stays ß in upper case (never "SS"), and an i stays I.

#include <QString>
#include <QStringView>

namespace Runtime {

QString upperCase(QStringView text);
QString lowerCase(QStringView text);

// The first letter of every word in upper case, every other letter in lower
// case. A word begins at the start of the text and after a blank, a tab, a
// line end or a NUL; a hyphen or an apostrophe does not begin one
// ("quatre-vingt-dix" -> "Quatre-vingt-dix", "dreißig" -> "Dreißig").
QString properCase(QStringView text);

}  // namespace Runtime
