/*
 * Escapes a text character by character and undoes it, so that decode(encode(text)) gives the text
 * back: a tab between "a" and "b" becomes "a%09b".
 */
#include "fieldtext.h"

namespace {

// "%" must be escaped as well, or a text that really holds "%09" would come back as a tab.
bool escaped(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('%');
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString FieldText::encode(const QString &text)
{
    static const char digits[] = "0123456789ABCDEF";
    QString field;
    field.reserve(text.size());
    for (const QChar c : text) {
        if (!escaped(c)) {
            field += c;
            continue;
        }
        field += QLatin1Char('%');
        // Two digits are enough, since no escaped character is above 0x7f.
        field += QLatin1Char(digits[c.unicode() >> 4]);
        field += QLatin1Char(digits[c.unicode() & 0xf]);
    }
    return field;
}

QString FieldText::decode(const QString &field)
{
    QString text;
    text.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A "%" not followed by two hexadecimal digits is kept as it stands; the length test keeps
        // both reads inside the field.
        const int high = c == QLatin1Char('%') && i + 2 < field.size() ? hexValue(field.at(i + 1)) : -1;
        const int low = high >= 0 ? hexValue(field.at(i + 2)) : -1;
        if (low < 0) {
            text += c;
            continue;
        }
        text += QChar(ushort(high * 16 + low));
        i += 2;
    }
    return text;
}
