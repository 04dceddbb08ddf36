#ifndef RESULTARC_SQLTEXT_H
#define RESULTARC_SQLTEXT_H

#include <QByteArray>

namespace resultarc {

// Result'arc names columns like "Result_serie[1]", while SQLite reads brackets
// as identifier quotes. A name glued to a bracketed number is quoted whole:
// Result_serie[1] becomes "Result_serie[1]". String literals, quoted names and
// comments are left alone.
QByteArray quoteSubscriptedNames(const QByteArray &sql);

// One field of an output row, made safe for the "one row per line, fields
// separated by ;" format: each ";" becomes ",", each line break (CR LF, CR or
// LF) becomes one blank.
QByteArray flattenField(QByteArray value);

// The output file's UTF-8 byte-order mark.
extern const char utf8Bom[];

} // namespace resultarc

#endif // RESULTARC_SQLTEXT_H
