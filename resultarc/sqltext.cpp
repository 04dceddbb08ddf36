/*
 * Adapts text on its way into and out of SQLite. quoteSubscriptedNames() walks a statement once,
 * piece by piece, and copies each piece unchanged unless it is a name with a numeric subscript.
 * flattenField() is independent of it and works on result values.
 */
#include "sqltext.h"

namespace resultarc {

const char utf8Bom[] = "\xEF\xBB\xBF";

namespace {

bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, which SQLite accepts in names, so
    // an accented name stays in one piece.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_'
        || c == '$' || u >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// End (one past) of the quoted text starting at begin, where sql[begin] is the
// opening quote; a doubled quote stands for itself.
int endOfQuoted(const QByteArray &sql, int begin, char close)
{
    // For 'it''s' the pair at 3 and 4 is skipped and the quote at 6 ends the text, giving 7.
    // Brackets have no doubling. Unclosed text runs to the end, leaving the error to SQLite.
    int i = begin + 1;
    while (i < sql.size()) {
        if (sql.at(i) == close) {
            if (close != ']' && i + 1 < sql.size() && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

} // namespace

QByteArray quoteSubscriptedNames(const QByteArray &sql)
{
    QByteArray out;
    out.reserve(sql.size() + 16);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const char c = sql.at(i);
        int end = i + 1;
        if (c == '\'' || c == '"' || c == '`') {
            end = endOfQuoted(sql, i, c);
        } else if (c == '[') {
            end = endOfQuoted(sql, i, ']');
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            end = sql.indexOf('\n', i);
            end = end < 0 ? n : end;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            end = sql.indexOf("*/", i + 2);
            end = end < 0 ? n : end + 2;
        } else if (isNameChar(c)) {
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            // Needs at least one digit and a closing bracket: t[], t[a] and 12[3] are copied as
            // they stand.
            if (!isDigit(c) && end < n && sql.at(end) == '[') {
                int close = end + 1;
                while (close < n && isDigit(sql.at(close)))
                    ++close;
                if (close > end + 1 && close < n && sql.at(close) == ']') {
                    out += '"' + sql.mid(i, close + 1 - i) + '"';
                    i = close + 1;
                    continue;
                }
            }
        }
        out += sql.mid(i, end - i);
        i = end;
    }
    return out;
}

QByteArray flattenField(QByteArray value)
{
    // CR LF goes first; otherwise each pair would leave two blanks.
    value.replace("\r\n", " ");
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    value.replace(';', ',');
    return value;
}

} // namespace resultarc
