#ifndef TEXTORACLE_H
#define TEXTORACLE_H

// Reference readings of the text rules, written without the toolkit's
// number reading, for the fuzz targets to hold the product code to.
// The reference side reads the UTF-16 units of each QString and compares
// them unit by unit.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace textoracle {

using Units = std::u16string;

inline Units units(const QString &text)
{
    return Units(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// Plain unit-by-unit equality, left out of the coverage instrumentation:
// comparing whole statements unit by unit would otherwise dominate the run
// time while telling the fuzzer nothing about the code under test.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
inline bool equalAt(const Units &text, size_t at, const Units &part)
{
    if (at > text.size() || text.size() - at < part.size())
        return false;
    for (size_t i = 0; i < part.size(); ++i) {
        if (text[at + i] != part[i])
            return false;
    }
    return true;
}

inline bool equal(const Units &a, const Units &b)
{
    return a.size() == b.size() && equalAt(a, 0, b);
}

// The three ways a fuzz input becomes text: UTF-8 (invalid sequences turn
// into U+FFFD), Latin-1 (every byte is one code point up to U+00FF) and raw
// UTF-16 units (little-endian pairs, lone surrogates and all, no byte-order
// mark handling), so that blanks and signs beyond Latin-1 are one mutation away.
inline std::vector<QString> decodings(const uint8_t *data, size_t size)
{
    std::vector<QString> texts;
    const int length = int(size);
    texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(data), length));
    texts.push_back(QString::fromLatin1(reinterpret_cast<const char *>(data), length));
    Units raw;
    for (size_t i = 0; i + 1 < size; i += 2)
        raw.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    texts.push_back(QString(reinterpret_cast<const QChar *>(raw.data()), int(raw.size())));
    return texts;
}

// The blanks that may surround a number: the C0 blanks, U+0085, and the
// Unicode space, line and paragraph separators (Zs, Zl, Zp).
inline bool isBlank(char16_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0)
        return true;
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x200A))
        return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A base-10 signed integer of at most 64 bits with blanks around it and at
// most one leading sign, within [-limit, limit - 1]. The toolkit reads
// U+2212 MINUS SIGN as "-" as well.
inline bool readSigned(const Units &field, uint64_t limit, int64_t *value)
{
    size_t begin = 0;
    size_t end = field.size();
    while (begin < end && isBlank(field[begin]))
        ++begin;
    while (end > begin && isBlank(field[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (field[begin] == u'+' || field[begin] == u'-' || field[begin] == 0x2212)) {
        negative = field[begin] != u'+';
        ++begin;
    }
    if (begin == end)
        return false;
    uint64_t magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
        const char16_t c = field[i];
        if (c < u'0' || c > u'9')
            return false;
        if (magnitude > (limit - uint64_t(c - u'0')) / 10)
            return false;
        magnitude = magnitude * 10 + uint64_t(c - u'0');
    }
    if (!negative && magnitude > limit - 1)
        return false;
    *value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// A base-10 signed 32-bit integer: the counts and scores of a result line.
inline bool readInt32(const Units &field, int32_t *value)
{
    int64_t read = 0;
    if (!readSigned(field, uint64_t(1) << 31, &read))
        return false;
    *value = int32_t(read);
    return true;
}

// A base-10 signed 64-bit integer: the identifiers.
inline bool readInt64(const Units &field, int64_t *value)
{
    return readSigned(field, uint64_t(1) << 63, value);
}

inline std::vector<Units> split(const Units &text, char16_t separator)
{
    std::vector<Units> fields(1);
    for (const char16_t c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

// A result line's fields as a spreadsheet writes them: a field that begins
// with a double quote runs to the closing quote (separators inside are
// part of it, two quotes stand for one), then on to the next separator as
// written. A quote left open makes the line a plain split.
inline std::vector<Units> splitQuoted(const Units &text, char16_t separator)
{
    std::vector<Units> fields;
    size_t at = 0;
    for (;;) {
        Units field;
        if (at < text.size() && text[at] == u'"') {
            ++at;
            for (;;) {
                if (at == text.size())
                    return split(text, separator);
                if (text[at] == u'"' && at + 1 < text.size() && text[at + 1] == u'"') {
                    field.push_back(u'"');
                    at += 2;
                } else if (text[at] == u'"') {
                    ++at;
                    break;
                } else {
                    field.push_back(text[at++]);
                }
            }
        }
        while (at < text.size() && text[at] != separator)
            field.push_back(text[at++]);
        fields.push_back(field);
        if (at == text.size())
            return fields;
        ++at;
    }
}

inline std::string printable(const Units &text)
{
    std::string out;
    char buffer[16];
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out.push_back(char(c));
        } else {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
            out += buffer;
        }
    }
    return out;
}

inline std::string printable(const QString &text)
{
    return printable(units(text));
}

inline std::string latin(const QString &text)
{
    std::string out;
    for (const char16_t c : units(text))
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Matches text against a pattern whose "%0".."%9" stand for decimal
// integers (-?[0-9]+); every other character must be matched exactly.
// The numbers read go to *numbers, in the order of the text.
inline bool matchNumberPattern(const std::string &pattern, const Units &text,
                               std::vector<int64_t> *numbers)
{
    numbers->clear();
    size_t t = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '%' && p + 1 < pattern.size() && pattern[p + 1] >= '0'
            && pattern[p + 1] <= '9') {
            ++p;
            bool negative = false;
            if (t < text.size() && text[t] == u'-') {
                negative = true;
                ++t;
            }
            const size_t digits = t;
            uint64_t magnitude = 0;
            while (t < text.size() && text[t] >= u'0' && text[t] <= u'9') {
                if (t - digits >= 19)
                    return false; // beyond any 64-bit number
                magnitude = magnitude * 10 + uint64_t(text[t] - u'0');
                ++t;
            }
            if (t == digits || magnitude > (uint64_t(1) << 63) - (negative ? 0 : 1))
                return false;
            numbers->push_back(negative ? int64_t(0 - magnitude) : int64_t(magnitude));
            continue;
        }
        if (t >= text.size() || text[t] != char16_t(static_cast<unsigned char>(pattern[p])))
            return false;
        ++t;
    }
    return t == text.size();
}

inline std::string fillNumberPattern(const std::string &pattern, const std::vector<int64_t> &numbers)
{
    std::string out;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '%' && p + 1 < pattern.size() && pattern[p + 1] >= '0'
            && pattern[p + 1] <= '9') {
            out += std::to_string(numbers.at(size_t(pattern[p + 1] - '0')));
            ++p;
        } else {
            out.push_back(pattern[p]);
        }
    }
    return out;
}

inline Units widen(const std::string &ascii)
{
    return Units(ascii.begin(), ascii.end());
}

[[noreturn]] inline void breach(const char *target, const QString &input, const std::string &what)
{
    std::fprintf(stderr, "\n%s: INVARIANT BREACH: %s\n  input (UTF-16 units): \"%s\"\n",
                 target, what.c_str(), printable(input).c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace textoracle

#endif // TEXTORACLE_H
