#include "runtime/TextCase.h"

#include <QChar>
#include <QList>

namespace Runtime {

namespace {

bool separatesWords(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
           c == U'\0';
}

template <typename Map>
QString mapLetters(QStringView text, Map map)
{
    QList<uint> codes = text.toUcs4();
    bool wordStart = true;
    for (uint& c : codes) {
        c = map(c, wordStart);
        wordStart = separatesWords(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

}  // namespace

// QChar's mappings are the simple one-to-one ones of Unicode, which leave ß
// unchanged; QString::toUpper would write it as "SS".
QString upperCase(QStringView text)
{
    return mapLetters(text, [](uint c, bool) { return QChar::toUpper(c); });
}

QString lowerCase(QStringView text)
{
    return mapLetters(text, [](uint c, bool) { return QChar::toLower(c); });
}

QString properCase(QStringView text)
{
    return mapLetters(text, [](uint c, bool wordStart) {
        return wordStart ? QChar::toUpper(c) : QChar::toLower(c);
    });
}

}  // namespace Runtime
