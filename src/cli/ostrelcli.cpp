/*
 * Parses the command line against the options and argument counts that the commands declare, and
 * prints what they report. The constructor gathers the commands and builds the parser and its help
 * from them; run() then picks one, refuses options that belong to others, and hands control to its
 * execute(). The command calls back into this object: checkDirectory() for the folder, report() or
 * tell() for its messages. A notice's verdict becomes an exit status through status(), while a
 * wrong command line ends through usageError().
 */
#include "ostrelcli.h"

#include "interruptedupdate.h"

#include "messages.h"
#include "restorejob.h"
#include "resultarcdirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QSettings>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCli, "ostrel.cli")

namespace {

// The column the commands' descriptions start at in the help.
const int descriptionColumn = 26;

// Read as UTF-8 by the constructor, so the accents hold only while this source stays saved in
// UTF-8. The numbers repeat those of the Status enum and must change with them.
const char exitCodes[] =
    "Sans --resultarc, le dossier de Result'arc est celui retenu par l'assistant.\n"
    "\n"
    "Codes de sortie :\n"
    "  0   terminé (check : toutes les lignes sont utilisables)\n"
    "  1   des lignes seraient laissées de côté (check)\n"
    "  2   rien à faire : aucune ligne utilisable, aucune cible connue de\n"
    "      Result'arc, aucun archer sur le départ\n"
    "  3   le dossier de Result'arc, la compétition, un fichier lu ou une\n"
    "      sauvegarde ne va pas\n"
    "  4   un programme d'accès à Result'arc a échoué ou n'a pas pu être lancé\n"
    "  5   un fichier n'a pas pu être écrit, ou le dossier de travail ne le permet pas\n"
    "  6   une autre fenêtre ou commande d'Ostrel, ou un Ostrel sur un autre\n"
    "      ordinateur, tient le dossier : rien n'a été changé (voir unlock)\n"
    "  7   Result'arc ne montre pas ce qui a été écrit, ou les scores n'ont pas\n"
    "      pu être relus (update)\n"
    "  8   des lignes sont à vérifier (lignes impossibles, scores en baisse,\n"
    "      cibles en double, autre compétition ou autre départ que le dernier\n"
    "      export) : check le dit ; update n'écrit rien sans --force\n"
    "  9   une autre mise à jour a changé la table (update) ou remplacé la copie\n"
    "      proposée (restore) depuis qu'Ostrel les a lues : rien n'a été écrit\n"
    "  64  commande ou options incorrectes";

// "a", "a et b", "a, b et c".
QString listed(const QStringList &items, const QString &last)
{
    // No item gives an empty text and one item gives itself; the last separator comes in from two
    // items on.
    if (items.size() < 2)
        return items.join(QString());
    // The last separator brings its own spaces: a, b and c with " et " join the first two as "a,
    // b", then add " et c".
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + last + items.last();
}

// What a notice prints: its console words, or its text and details.
QString noticeLines(const Notice &notice)
{
    if (!notice.console.isEmpty())
        return notice.console;
    return notice.details.isEmpty() ? notice.text : notice.text + QLatin1Char('\n') + notice.details;
}

} // namespace

// Both streams are held by reference, so they must outlive this object.
OstrelCli::OstrelCli(QTextStream &out, QTextStream &err)
    : output(out)
    , errors(err)
    , commands(Command::all())
    , helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."))
    , versionOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Affiche la version."))
    , resultarcOption(QStringLiteral("resultarc"),
                      QStringLiteral("Le dossier de Result'arc (celui qui contient ffta.exe)."),
                      QStringLiteral("DOSSIER"))
{
    QString description = QStringLiteral("Les travaux d'Ostrel depuis une console, sans fenêtre.\n\nCommandes :\n");
    QStringList names;
    QList<QCommandLineOption> options{helpOption, versionOption, resultarcOption};
    for (const std::unique_ptr<Command> &command : commands) {
        const QString head = QStringLiteral("  ") + command->synopsis;
        // "  restore [SAUVEGARDE]" has 22 characters and is padded to 26, its description starting
        // beside it; "  update RESULTATS [--force]" has 28 and takes a line of its own. A head of
        // exactly 26 would touch the description, hence the >=.
        const bool ownLine = head.size() >= descriptionColumn;
        for (int i = 0; i < command->description.size(); ++i) {
            const QString start = i == 0 && !ownLine ? head : QString();
            if (i == 0 && ownLine)
                description += head + QLatin1Char('\n');
            description += start.leftJustified(descriptionColumn) + command->description.at(i) + QLatin1Char('\n');
        }
        names.append(command->name);
        // An option several commands take is one option of the parser, its
        // help telling each command's use of it.
        for (const QCommandLineOption &option : command->options) {
            // Options match when their whole lists of names are equal. QCommandLineParser refuses
            // a second option under a name it already has, so adding both would lose the second
            // one's help. The --force of restore and that of update become one option whose help
            // holds both sentences.
            auto same = std::find_if(options.begin(), options.end(), [&option](const QCommandLineOption &added) {
                return added.names() == option.names();
            });
            if (same == options.end())
                options.append(option);
            else
                same->setDescription(same->description() + QLatin1Char(' ') + option.description());
        }
    }
    description += QLatin1Char('\n') + QString::fromUtf8(exitCodes);
    commandLine.setApplicationDescription(description);
    commandLine.addOptions(options);
    // The syntax given as the last argument is what the usage line shows, and usageError() prints
    // that line again.
    commandLine.addPositionalArgument(QStringLiteral("commande"),
                                      listed(names, QStringLiteral(" ou ")) + QLatin1Char('.'),
                                      QStringLiteral("commande [arguments]"));
}

OstrelCli::~OstrelCli() = default;

// The parser's help starts with its usage line, which is why the text is cut at the first line
// break. Gives back 64, so that run() can return the call directly.
int OstrelCli::usageError(const QString &message)
{
    // The usage line only; --help gives the rest.
    errors << message << '\n'
           << commandLine.helpText().section(QLatin1Char('\n'), 0, 0) << '\n'
           << QStringLiteral("Voir ") << QCoreApplication::arguments().value(0)
           << QStringLiteral(" --help pour les commandes et les options.") << '\n';
    errors.flush();
    return Usage;
}

// The stream is not owned: it must stay alive as long as a command may read it through console(),
// which gives it out only when isConsole is true.
void OstrelCli::setInput(QTextStream *in, bool isConsole)
{
    input = in;
    inputIsConsole = isConsole;
}

int OstrelCli::status(Notice::Verdict verdict)
{
    static const QMap<Notice::Verdict, int> statuses{
        {Notice::Verdict::Done, Done},
        {Notice::Verdict::LinesRefused, LinesRefused},
        {Notice::Verdict::NothingToDo, NothingToDo},
        {Notice::Verdict::BadInput, BadInput},
        {Notice::Verdict::HelperFailed, HelperFailed},
        {Notice::Verdict::WriteFailed, WriteFailed},
        {Notice::Verdict::Busy, Busy},
        {Notice::Verdict::NotReadBack, NotReadBack},
        {Notice::Verdict::ToCheck, ToCheck},
        {Notice::Verdict::Changed, Changed},
    };
    // A verdict with no line in the table ends as 64, so a new verdict needs its line above.
    return statuses.value(verdict, Usage);
}

int OstrelCli::report(const Notice &notice)
{
    // The notes go to standard output even when the notice is a warning or an error; tell() then
    // flushes them before it writes on standard error.
    for (const QString &note : notice.notes)
        output << note << '\n';
    if (notice.kind == Notice::Kind::Information) {
        output << noticeLines(notice) << '\n';
        output.flush();
    } else {
        tell(noticeLines(notice));
    }
    return status(notice.verdict);
}

int OstrelCli::reportAside(const Notice &notice)
{
    tell((QStringList(notice.notes) << noticeLines(notice)).join(QLatin1Char('\n')));
    return status(notice.verdict);
}

void OstrelCli::tell(const QString &message)
{
    // Standard output first, so the two read in order on one console.
    output.flush();
    errors << message << '\n';
    errors.flush();
}

int OstrelCli::run(const QStringList &arguments)
{
    // parse() only records an error, where process() would print it and end the program; the exit
    // status stays for this method to return.
    if (!commandLine.parse(arguments))
        return usageError(commandLine.errorText());
    // Looked at before the command, so --help answers even with no command or an unknown one.
    if (commandLine.isSet(helpOption)) {
        output << commandLine.helpText();
        return Done;
    }
    if (commandLine.isSet(versionOption)) {
        output << QStringLiteral("ostrel-cli ") << QCoreApplication::applicationVersion() << '\n';
        return Done;
    }

    QStringList positional = commandLine.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("Aucune commande."));
    // What is left in the list is the command's own arguments, counted below: "update" alone
    // leaves 0 where it needs 1, and is refused.
    const QString name = positional.takeFirst();

    Command *command = nullptr;
    for (const std::unique_ptr<Command> &candidate : commands) {
        if (candidate->name == name)
            command = candidate.get();
    }
    if (!command)
        return usageError(QStringLiteral("Commande inconnue : ") + name);
    if (positional.size() < command->minArguments || positional.size() > command->maxArguments)
        return usageError(QStringLiteral("Nombre d'arguments incorrect pour ") + name);
    // Each command takes its own options only. The options given that go
    // with other commands are told together, by the commands they go with.
    QStringList own;
    // The first name of an option serves as its key in the checks below.
    for (const QCommandLineOption &option : command->options)
        own.append(option.names().first());
    QStringList given;
    QStringList ownersOfGiven;
    // With "unlock --yes", --yes is found among restore's options and not among unlock's, so the
    // run ends with 64 before anything is executed. The loop stops at the first command with such
    // an option; those of later commands are not told in the same run.
    for (const std::unique_ptr<Command> &other : commands) {
        for (const QCommandLineOption &option : other->options) {
            // Hides the command's name inside this loop. An option the command shares with another
            // passes: --force is accepted for update although restore lists it too.
            const QString name = option.names().first();
            if (other.get() == command || own.contains(name) || !commandLine.isSet(option)
                || given.contains(QStringLiteral("--") + name))
                continue;
            // Gathered over all the commands, since the message must name everyone who takes the
            // option and not just the one the loop is at.
            QStringList owners;
            for (const std::unique_ptr<Command> &owner : commands) {
                for (const QCommandLineOption &owned : owner->options) {
                    if (owned.names().first() == name)
                        owners.append(owner->name);
                }
            }
            given.append(QStringLiteral("--") + name);
            ownersOfGiven.append(listed(owners, QStringLiteral(" et ")));
        }
        if (!given.isEmpty()) {
            // The first command's options, with the others owned alike.
            QStringList told;
            // One sentence can only tell options with the same owners. With "unlock --force
            // --yes", --force goes with restore and update but --yes does not go with update, so
            // only --force is told.
            for (int i = 0; i < given.size(); ++i) {
                if (ownersOfGiven.at(i) == ownersOfGiven.first())
                    told.append(given.at(i));
            }
            return usageError(listed(told, QStringLiteral(" et "))
                              + (told.size() > 1 ? QStringLiteral(" ne vont qu'avec ")
                                                 : QStringLiteral(" ne va qu'avec "))
                              + ownersOfGiven.first() + QLatin1Char('.'));
        }
    }

    qCDebug(lcCli) << "Running" << name << positional;
    return command->execute(*this, positional);
}

QString OstrelCli::checkDirectory()
{
    // The option wins over the stored folder, and c:/resultarc serves when none was ever stored.
    const QString typed = commandLine.isSet(resultarcOption)
        ? commandLine.value(resultarcOption)
        : QSettings().value(QStringLiteral("resultarcpath"), QStringLiteral("c:/resultarc")).toString();
    const ResultarcDirectory checked = ResultarcDirectory::check(typed);
    // The folder is stored only past this test, so a mistyped one leaves the stored one as it was.
    // A relative "arc" typed in D:/tir is stored as D:/tir/arc.
    if (!checked.isValid()) {
        // The status is dropped here: the empty text is the sign of failure, and callers such as
        // Restore::execute() turn it into BadInput.
        report(directoryRefusedNotice(checked, typed));
        return QString();
    }
    // Remembered as the dialog remembers it, for the next run of either,
    // which may start in another folder: a relative path is made absolute.
    QSettings().setValue(QStringLiteral("resultarcpath"),
                         QDir::isRelativePath(typed) ? QDir::cleanPath(QDir::current().absoluteFilePath(typed)) : typed);
    // A restore cut short on this folder is seen through before anything
    // else is done there.
    const Notice recovered = RestoreJob::finishInterrupted(checked.directory());
    // A null notice means there is nothing to tell. Otherwise it is printed and its status
    // dropped, so the command still goes on, here as for the update below.
    if (!recovered.isNull())
        report(recovered);
    // So is an update whose end was never seen.
    if (InterruptedUpdate::isPending(checked.directory())) {
        const Notice told = InterruptedUpdate().checkAndWait(checked.directory());
        if (!told.isNull())
            report(told);
    }
    return checked.directory();
}
