/*
 * Gives French words for a fixed set of QCommandLineParser's texts, found by comparing the exact
 * English source.
 */
#include "parsertranslator.h"

#include <cstring>

QString ParserTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                    int n) const
{
    // A null text makes Qt try its other translators, then keep the English.
    Q_UNUSED(disambiguation)
    Q_UNUSED(n)
    if (!context || std::strcmp(context, "QCommandLineParser") != 0 || !sourceText)
        return QString();

    // Each %1 must stay, as the parser puts the name there after translation.
    static const struct
    {
        const char *source;
        const char *french;
    } texts[] = {
        {"Usage: %1", "Utilisation : %1"},
        {"Options:", "Options :"},
        {"Arguments:", "Arguments :"},
        {"Unknown option '%1'.", "Option inconnue : %1."},
        {"Unknown options: %1.", "Options inconnues : %1."},
        {"Missing value after '%1'.", "Valeur manquante après %1."},
        {"Unexpected value after '%1'.", "Valeur inattendue après %1."},
    };
    for (const auto &text : texts) {
        if (std::strcmp(sourceText, text.source) == 0)
            return QString::fromUtf8(text.french);
    }
    return QString();
}
