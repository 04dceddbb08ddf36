#ifndef PARSERTRANSLATOR_H
#define PARSERTRANSLATOR_H

#include <QTranslator>

// The few texts of Qt's command-line parser (usage line, headings, option
// errors) in French, so the help and the errors read in one language
// without shipping Qt's own translation files.
class ParserTranslator : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};

#endif // PARSERTRANSLATOR_H
