#ifndef NOTICE_H
#define NOTICE_H

#include <QMetaType>
#include <QString>
#include <QStringList>

// What a job tells the user about one of its plans or outcomes, worded by
// the job itself (from messages.h). The dialog shows it in a box, the
// command line prints it and exits with the status its verdict maps to;
// neither front-end builds a sentence of its own.
struct Notice
{
    // The box's icon; the command line prints an Information on standard
    // output, the others on standard error.
    enum class Kind { None, Information, Warning, Error };

    // What the outcome means for whoever goes on. Each front-end maps it in
    // one table (the command line to its exit statuses).
    enum class Verdict {
        Done,          // the job did what was asked
        LinesRefused,  // done, but lines of the input were left out
        NothingToDo,   // nothing to do, or the user gave up: nothing changed
        BadInput,      // the directory, an input file or a backup is wrong
        HelperFailed,  // a helper program is missing, did not start or failed
        WriteFailed,   // a file could not be written: nothing or all was changed back
        Busy,          // another window, command or computer holds a lock
        NotReadBack,   // Result'arc does not show what was written, or could not be asked
        ToCheck,       // warnings the user must see before anything is written
        Changed,       // another desk changed what was looked at: nothing was written
    };

    Kind kind = Kind::None;
    Verdict verdict = Verdict::Done;
    QString title;      // the box's title
    QString text;       // the box's text, the command line's first line
    QString details;    // the box's informative text, the lines that follow
    QStringList notes;  // one per line of the input it speaks of, in order
    // The command line's words, where a box's title says what a console
    // line must then say itself; empty: the text, then the details.
    QString console;

    bool isNull() const { return kind == Kind::None; }

    static Notice information(const QString &title, const QString &text, const QString &details = QString())
    {
        return Notice{Kind::Information, Verdict::Done, title, text, details, {}, {}};
    }
    static Notice warning(Verdict verdict, const QString &title, const QString &text,
                          const QString &details = QString())
    {
        return Notice{Kind::Warning, verdict, title, text, details, {}, {}};
    }
    static Notice error(Verdict verdict, const QString &title, const QString &text,
                        const QString &details = QString())
    {
        return Notice{Kind::Error, verdict, title, text, details, {}, {}};
    }
};

Q_DECLARE_METATYPE(Notice)

#endif // NOTICE_H
