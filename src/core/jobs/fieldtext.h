#ifndef FIELDTEXT_H
#define FIELDTEXT_H

#include <QString>

// A text kept in one field of a line of Ostrel's own files (a folder's
// path, above all), whatever characters it holds: "%", tabs, line ends and
// the other control characters are written as "%" and two hexadecimal
// digits, so that the field never spans two lines nor two fields.
//
// Files written before this was done hold their texts as they are: each
// file that uses it says so by the mark below, and a text read from an
// unmarked file is taken as it stands.
class FieldText
{
public:
    static QString encode(const QString &text);
    static QString decode(const QString &field);

    // The mark that a file's texts are encoded.
    static QString mark() { return QStringLiteral("texte-encodé"); }
};

#endif // FIELDTEXT_H
