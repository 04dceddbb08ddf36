#include "scoreupdatejob.h"

#include "logcategories.h"

#include "backuphistory.h"
#include "helpercheck.h"
#include "interruptedupdate.h"
#include "messages.h"
#include "processaccess.h"
#include "queuedend.h"
#include "tablepair.h"
#include "wholefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <utility>

namespace {

// One diagnostic line of the jobs' category, handed to the message handler
// as it is: each result line gives three, and neither a debug stream nor a
// printf-style format is needed for a line already made.
void debugLine(const QString &message)
{
    if (!lcJobs().isDebugEnabled())
        return;
    const QMessageLogContext context(nullptr, 0, nullptr, lcJobs().categoryName());
    qt_message_output(QtDebugMsg, context, message);
}

// The text between quotes, made in one piece.
QString quoted(QStringView text)
{
    QString line(text.size() + 2, Qt::Uninitialized);
    QChar *out = line.data();
    *out++ = QLatin1Char('"');
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = QLatin1Char('"');
    return line;
}

// Writes the text as a diagnostic line, quoted as qCDebug(lcJobs) << text
// quotes it. The debug stream checks every character of a quoted string for
// the escapes it may need; text of plain printable ASCII without quote or
// backslash needs none and is written between quotes as it is.
void writeDiagnostic(const QString &text)
{
    if (!lcJobs().isDebugEnabled())
        return;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\') {
            qCDebug(lcJobs) << text;
            return;
        }
    }
    debugLine(quoted(text));
}

// The score script goes to its file in blocks of about this many bytes.
constexpr int scriptBlock = 64 * 1024;

// How a lock was refused, for the stages that stop on one.
WorkLock::Result lockResultOf(ScoreUpdateJob::Stage stage)
{
    switch (stage) {
    case ScoreUpdateJob::Stage::FolderBusy:
        return WorkLock::Result::Busy;
    case ScoreUpdateJob::Stage::FolderElsewhere:
        return WorkLock::Result::Elsewhere;
    default:
        return WorkLock::Result::Unavailable;
    }
}

// The notes on the refused lines among these.
QStringList refusedNotes(const QVector<ScoreUpdateJob::Line> &lines)
{
    QVector<const ReviewLine *> refused;
    for (const ScoreUpdateJob::Line &line : lines) {
        if (line.verdict == ReviewLine::Verdict::Refused)
            refused.append(&line);
    }
    return refusedLineNotes(refused);
}

// The targets whose rows are not the same in both readings of the table.
int changedTargets(const TableSnapshot &was, const TableSnapshot &is)
{
    int changed = 0;
    for (auto it = was.rows.cbegin(); it != was.rows.cend(); ++it)
        changed += is.rows.value(it.key()) != it.value() ? 1 : 0;
    for (auto it = is.rows.cbegin(); it != is.rows.cend(); ++it)
        changed += was.rows.contains(it.key()) ? 0 : 1;
    return changed;
}

// The file's lines as read, from their verdicts.
QStringList textsOf(const QVector<ScoreUpdateJob::Line> &lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const ScoreUpdateJob::Line &line : lines)
        texts.append(line.text);
    return texts;
}

} // namespace

ScoreUpdateJob::ScoreUpdateJob(QObject *parent)
    : ScoreUpdateJob(nullptr, parent)
{
}

ScoreUpdateJob::ScoreUpdateJob(ResultarcAccess *given, QObject *parent)
    : QObject(parent)
    , access(given ? given : new ProcessAccess(this))
{
    qRegisterMetaType<ScoreUpdateJob::Plan>();
    qRegisterMetaType<ScoreUpdateJob::Outcome>();
    qRegisterMetaType<JobStep>();
    connect(access, &ResultarcAccess::answered, this, &ScoreUpdateJob::answered);
    connect(access, &ResultarcAccess::scriptEnded, this, &ScoreUpdateJob::scriptEnded);
}

ScoreUpdateJob::~ScoreUpdateJob()
{
    if ((isPreparing() || phase == Phase::ReadingBack) && access)
        access->cancel();
}

ScoreUpdateJob::ReadFailure ScoreUpdateJob::readResultsFile(const QString &fileName, QStringList *lines,
                                                            QString *firstLine)
{
    if (!QFile::exists(fileName))
        return ReadFailure::Missing;
    QFile file(fileName);
    // Read in pieces and split here rather than in text mode: a lone CR ends
    // a line too, and text mode would drop it and glue two lines together.
    if (!file.open(QIODevice::ReadOnly))
        return ReadFailure::Unreadable;
    QTextStream in(&file);
    QStringList read;
    QString pending; // the start of a line not ended yet
    qint64 characters = 0;
    bool vouched = false; // a line of the first ones gives a score
    while (!in.atEnd()) {
        pending += in.read(1 << 20);
        characters += 1 << 20;
        if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
            return ReadFailure::Unreadable;
        // A CR at the end may be the first half of a CR LF.
        int last = pending.size() - 1;
        while (last >= 0 && pending.at(last) != QLatin1Char('\n')
               && (pending.at(last) != QLatin1Char('\r') || last == pending.size() - 1))
            --last;
        if (last >= 0) {
            read += splitResultsText(pending.left(last + 1));
            pending.remove(0, last + 1);
        }
        if (vouched)
            continue;
        // A file picked by mistake (a picture, a database, a log) is not
        // read to its end: when none of its first lines gives a score,
        // nothing further would.
        for (int i = 0; i < qMin(int(read.size()), notResultsLines) && !vouched; ++i) {
            ScoreRecord record;
            vouched = parseResultLine(read.at(i), &record) == ResultLineError::None;
        }
        if (!vouched && (read.size() >= notResultsLines || characters >= notResultsCharacters)) {
            if (firstLine)
                *firstLine = read.isEmpty() ? pending.left(200) : read.first();
            return ReadFailure::NotResults;
        }
    }
    if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
        return ReadFailure::Unreadable;
    read += splitResultsText(pending);
    *lines = read;
    return ReadFailure::None;
}

QVector<ScoreUpdateJob::Line> ScoreUpdateJob::classify(const QStringList &lines)
{
    return reviewScoreLines(lines, nullptr).lines;
}

int ScoreUpdateJob::usableCount(const QVector<Line> &lines)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [](const Line &line) { return line.verdict == Line::Verdict::Usable; }));
}

ScoreUpdateJob::BackupFailure ScoreUpdateJob::backUpTable(const QString &directory, QString *historyFailure,
                                                          QString *linkedFile, const EntryPurpose &purpose)
{
    // The copies go into the directory given, and nothing is written
    // through a link: a table file that points into another Result'arc
    // folder would send the backups there.
    const QString canonical = QDir(directory).canonicalPath();
    const QString base = canonical.isEmpty() ? directory : canonical;
    const TablePair table = TablePair::in(base);
    const TablePair backup = TablePair::in(base, QStringLiteral("Resultat-old"));
    for (const QString &path : {table.data(), table.index(), backup.data(), backup.index()}) {
        if (QFileInfo(path).isSymLink()) {
            qCDebug(lcJobs) << "Refused: a link stands at" << path;
            if (linkedFile)
                *linkedFile = QFileInfo(path).fileName();
            return BackupFailure::Linked;
        }
    }
    if (!QFile::exists(table.data()))
        return BackupFailure::DataMissing;
    qCDebug(lcJobs) << "Canonical path to resultarc is:" << base;

    // What is known of the pair there goes with it; the pair is then noted
    // with the history entry made from the same files.
    BackupHistory::forgetOldPair(base);
    const QDateTime made = QDateTime::currentDateTime();

    // The new pair is made whole beside the old one before either is touched.
    const TablePair fresh = backup.withSuffix(QStringLiteral(".nouveau"));
    TablePair::File failed = table.copyTo(fresh);
    if (failed == TablePair::File::None)
        failed = fresh.swapInto(backup, backup.withSuffix(QStringLiteral(".ancien")),
                                TablePair::InPlace::Replaceable).failed;
    fresh.remove();
    if (failed != TablePair::File::None) {
        qCDebug(lcJobs) << "The backups were left as they were";
        return failed == TablePair::File::Data ? BackupFailure::DataCopy : BackupFailure::IndexCopy;
    }

    QString error;
    const QString entry = BackupHistory::record(table.data(), table.index(), base, &error);
    BackupHistory::noteOldPair(base, made, entry);
    if (entry.isEmpty()) {
        qCDebug(lcJobs) << "No copy in the history of backups:" << error;
        if (historyFailure)
            *historyFailure = error;
    }
    else {
        qCDebug(lcJobs) << "Copy of the table kept as" << QDir(BackupHistory::folder()).filePath(entry);
        // Without it the entry is still a whole copy; the list then shows its sizes.
        if (!purpose.write(QDir(BackupHistory::folder()).filePath(entry)))
            qCDebug(lcJobs) << "What the copy was taken before could not be recorded";
    }
    return BackupFailure::None;
}

ScoreUpdateJob::Script ScoreUpdateJob::writeScript(const QString &fileName, const QVector<Line> &lines)
{
    Script script;
    script.fileName = fileName;

    // Written whole or not at all: a script cut short could delete a
    // target's row without inserting it again.
    WholeFile file(fileName);
    if (!file.open()) {
        script.failure = ScriptFailure::Open;
        script.reason = file.reason();
        return script;
    }
    qCDebug(lcJobs) << "Output to" << fileName;

    // The statements are plain ASCII: they are put together as bytes, each
    // line ended the system's way, and handed to the file a block at a time.
    const bool diagnostics = lcJobs().isDebugEnabled();
    QByteArray block;
    block.reserve(scriptBlock + 1024);
    // Each statement is made between quotes, as its diagnostic line shows
    // it, and goes into the block without them.
    QByteArray statement;
    statement.reserve(1024);
    const QByteArray lineEnd = WholeFile::lineEnd();
    const auto add = [&](void (*append)(QByteArray &, const ScoreRecord &), const ScoreRecord &record) {
        statement.resize(0);
        statement += '"';
        append(statement, record);
        statement += '"';
        // Statements are made of digits and plain ASCII words: no escape.
        if (diagnostics)
            debugLine(QString::fromLatin1(statement.constData(), statement.size()));
        block.append(statement.constData() + 1, statement.size() - 2);
        block += lineEnd;
    };
    for (const Line &line : lines) {
        writeDiagnostic(line.text);
        if (line.verdict == Line::Verdict::Header)
            continue;
        if (line.verdict == Line::Verdict::Refused) {
            qCDebug(lcJobs) << qPrintable(resultLineDiagnostic(line.error));
            script.refused.append(line);
            continue;
        }
        add(appendDeleteStatement, line.record);
        add(appendInsertStatement, line.record);
        ++script.written;
        if (block.size() >= scriptBlock) {
            file.write(block); // a failure is kept until the commit
            block.resize(0);
        }
    }

    if (!file.write(block) || !file.commit()) {
        script.failure = ScriptFailure::Write;
        script.reason = file.reason();
        return script;
    }
    script.size = file.size();
    script.sha256 = file.sha256();
    return script;
}

ScoreUpdateJob::Plan ScoreUpdateJob::plan(const QString &directory, const QStringList &lines)
{
    Plan plan;
    plan.directory = directory;
    plan.review = reviewScoreLines(lines, nullptr);
    plan.usable = usableCount(plan.review.lines);
    plan.refused = plan.review.leftOut;
    plan.stage = plan.usable > 0 ? Stage::Done : Stage::NothingToDo;
    return plan;
}

QString ScoreUpdateJob::scriptPath()
{
    return WorkLock::workingFolder() + QStringLiteral("/zelkor.sql");
}

bool ScoreUpdateJob::lockWorkFolder(QString *folder, Stage *stage, WorkLock::Refusal *refusal)
{
    const QString workFolder = WorkLock::workingFolder();
    if (!WorkLock::isWritableFolder(workFolder)) {
        qCDebug(lcJobs) << "Cannot write in the working folder" << workFolder;
        *folder = workFolder;
        *stage = Stage::WorkFolder;
        return false;
    }
    const WorkLock::Result locked = workLock.lock(workFolder);
    *refusal = workLock.refusal();
    switch (locked) {
    case WorkLock::Result::Taken:
        return true;
    case WorkLock::Result::Unavailable:
        *stage = Stage::WorkFolder;
        break;
    case WorkLock::Result::Busy:
        *stage = Stage::FolderBusy;
        break;
    case WorkLock::Result::Elsewhere:
        *stage = Stage::FolderElsewhere;
        break;
    }
    *folder = workFolder;
    return false;
}

void ScoreUpdateJob::releaseLocks()
{
    workLock.unlock();
    resultarcLock.unlock();
}

// The lines are judged before anything is touched: a file that gives no
// score changes nothing, and a file of another competition's targets
// neither.
void ScoreUpdateJob::prepare(const QString &directory, const QStringList &lines, const QString &resultsFile)
{
    const Notice missing = helpersMissingNotice(HelperCheck::of(*access, HelperCheck::Query | HelperCheck::Script));
    if (!missing.isNull()) {
        Plan stopped;
        stopped.stage = Stage::HelpersMissing;
        stopped.directory = directory;
        stopped.notice = missing;
        emitPrepared(stopped);
        return;
    }
    Plan judged = plan(directory, lines);
    judged.resultsFile = resultsFile;
    if (judged.stage != Stage::Done || !lockWorkFolder(&judged.folder, &judged.stage, &judged.lock)) {
        emitPrepared(judged);
        return;
    }
    preparing = judged;
    phase = Phase::Preparing;
    emit step(JobStep::Targets);
    access->query(directory, targetQuery());
}

void ScoreUpdateJob::answered(const ResultarcAccess::Answer &answer)
{
    if (phase == Phase::Preparing)
        targetsAnswered(answer);
    else if (phase == Phase::ReadingBefore)
        beforeAnswered(answer);
    else if (phase == Phase::ReadingAgain)
        againAnswered(answer);
    else if (phase == Phase::ReadingBack)
        readBackAnswered(answer);
}

void ScoreUpdateJob::targetsAnswered(const ResultarcAccess::Answer &answer)
{
    if (phase != Phase::Preparing)
        return;
    phase = Phase::Idle;
    Plan judged = preparing;
    preparing = Plan();

    Targets &targets = judged.targets;
    targets.status = answer.status;
    targets.helper = answer.helper;
    targets.checked = answer.status == ResultarcAccess::Answer::Status::Rows;
    switch (answer.status) {
    case ResultarcAccess::Answer::Status::Rows:
        break;
    case ResultarcAccess::Answer::Status::Failed:
        qCDebug(lcJobs) << "The targets could not be checked: the query failed";
        // A helper its system cannot load reads nothing back either, and
        // its script helper beside it will not run: the update stops here.
        if (answer.helper.couldNotLoad()) {
            judged.stage = Stage::HelperIncomplete;
            judged.notice = helperIncompleteNotice(access->queryProgram());
            releaseLocks();
            emitPrepared(judged);
            return;
        }
        break;
    case ResultarcAccess::Answer::Status::NotStarted:
        qCDebug(lcJobs) << "The targets could not be checked: cannot start" << access->queryProgram();
        break;
    case ResultarcAccess::Answer::Status::NotRun:
        qCDebug(lcJobs) << "The targets could not be checked: no query was started";
        break;
    }
    if (targets.checked) {
        // A header row names no target; rows in another format tell
        // nothing of the lines, and nothing is written on such an answer.
        bool readable = true;
        targets.known = readTargetRows(answer.rows, &readable);
        if (!readable) {
            qCDebug(lcJobs) << "The targets could not be checked: the answer is in another format";
            judged.stage = Stage::TargetsUnreadable;
            releaseLocks();
            emitPrepared(judged);
            return;
        }
    }
    // A file of unknown targets stops here, before anything else is read.
    const LastExport lastExport = LastExport::load().madeIn(judged.directory);
    judged.review = reviewScoreLines(textsOf(judged.review.lines), targets.checked ? &targets.known : nullptr,
                                     nullptr, &lastExport);
    if (usableCount(judged.review.lines) == 0) {
        judged.usable = 0;
        judged.refused = judged.review.leftOut;
        judged.stage = Stage::UnknownTargets;
        releaseLocks();
        emitPrepared(judged);
        return;
    }
    // Then the scores Result'arc holds now, for the look and the read-back.
    preparing = judged;
    phase = Phase::ReadingBefore;
    emit step(JobStep::Current);
    access->query(judged.directory, readBackQuery());
}

void ScoreUpdateJob::beforeAnswered(const ResultarcAccess::Answer &answer)
{
    phase = Phase::Idle;
    Plan judged = preparing;
    preparing = Plan();
    if (answer.status == ResultarcAccess::Answer::Status::Rows) {
        judged.before = readTableSnapshot(answer.rows);
    } else {
        judged.before.read = false;
        judged.before.failure = queryFailureText(answer, access->queryProgram());
    }
    if (!judged.before.read)
        qCDebug(lcJobs) << "The scores now could not be read:" << judged.before.failure;

    // Judged again with what Result'arc said: the look refuses an unknown
    // target, and the script's lines follow the look.
    const Targets &targets = judged.targets;
    const LastExport lastExport = LastExport::load().madeIn(judged.directory);
    judged.review = reviewScoreLines(textsOf(judged.review.lines), targets.checked ? &targets.known : nullptr,
                                     &judged.before, &lastExport);
    judged.usable = usableCount(judged.review.lines);
    judged.refused = judged.review.leftOut;
    // A file that changes nothing goes no further: a backup would replace
    // the last one for nothing.
    if (judged.review.changesNothing()) {
        judged.stage = Stage::NothingToWrite;
        releaseLocks();
    }
    emitPrepared(judged);
}

void ScoreUpdateJob::apply(const Plan &plan)
{
    if (plan.stage != Stage::Done) {
        releaseLocks();
        Outcome outcome;
        outcome.stage = plan.stage;
        outcome.directory = plan.directory;
        outcome.folder = plan.folder;
        outcome.lock = plan.lock;
        outcome.notice = plan.notice;
        emitFinished(outcome);
        return;
    }
    if (!plan.before.read) {
        writeAndRun(plan);
        return;
    }
    // The table the look showed is read again under the locks: no other
    // copy of Ostrel writes it from then until this update has ended.
    written = Outcome();
    Outcome refused;
    refused.directory = plan.directory;
    if (!lockForWriting(plan, &refused)) {
        if (refused.notice.isNull())
            refused.notice = noticeOf(refused);
        emitFinished(refused);
        return;
    }
    checking = plan;
    phase = Phase::ReadingAgain;
    emit step(JobStep::Current);
    access->query(plan.directory, readBackQuery());
}

// Another desk's work since the look is shown to the volunteer before
// anything is written: this update would replace scores nobody here saw,
// and its read-back would take that work for its own fault.
void ScoreUpdateJob::againAnswered(const ResultarcAccess::Answer &answer)
{
    phase = Phase::Idle;
    Plan plan = checking;
    checking = Plan();
    const TableSnapshot now = answer.status == ResultarcAccess::Answer::Status::Rows ? readTableSnapshot(answer.rows)
                                                                                    : TableSnapshot();
    if (now.read) {
        const int changed = changedTargets(plan.before, now);
        if (changed > 0) {
            qCDebug(lcJobs) << changed << "targets changed since the look: nothing is written";
            releaseLocks();
            Outcome outcome;
            outcome.stage = Stage::TableChanged;
            outcome.directory = plan.directory;
            outcome.changedSinceLook = changed;
            emitFinished(outcome);
            return;
        }
        plan.before = now;
    } else {
        qCDebug(lcJobs) << "The table could not be read again before writing:"
                        << (answer.status == ResultarcAccess::Answer::Status::Rows
                                ? now.failure
                                : queryFailureText(answer, access->queryProgram()))
                        << "- the read-back compares with the look's reading";
    }
    writeAndRun(plan);
}

void ScoreUpdateJob::writeAndRun(const Plan &plan)
{
    const Outcome outcome = writeFiles(plan);
    if (outcome.stage != Stage::Done)
        emitFinished(outcome);
    else
        runScript();
}

// The working folder holds the work files from the first one until the
// script helper has ended, and the Result'arc folder is held from the
// backups until then.
ScoreUpdateJob::Outcome ScoreUpdateJob::writeFiles(const Plan &plan)
{
    Outcome outcome = backUpAndWrite(plan);
    if (outcome.stage != Stage::Done && outcome.notice.isNull())
        outcome.notice = noticeOf(outcome);
    return outcome;
}

// Both helpers there, the working folder and the Result'arc folder held
// (a lock already held is kept); else *outcome says where it stopped and
// nothing is held.
bool ScoreUpdateJob::lockForWriting(const Plan &plan, Outcome *outcome)
{
    outcome->notice = helpersMissingNotice(HelperCheck::of(*access, HelperCheck::Query | HelperCheck::Script));
    if (!outcome->notice.isNull()) {
        releaseLocks();
        outcome->stage = Stage::HelpersMissing;
        return false;
    }
    if (!lockWorkFolder(&outcome->folder, &outcome->stage, &outcome->lock))
        return false;
    // Where no lock file can be made, the backups cannot be made either:
    // the update stops there, as its first backup would, with the reason
    // the system gave.
    const WorkLock::Result locked = resultarcLock.lock(plan.directory);
    if (locked != WorkLock::Result::Taken) {
        releaseLocks();
        outcome->lock = resultarcLock.refusal();
        outcome->folder = plan.directory;
        outcome->stage = locked == WorkLock::Result::Busy ? Stage::FolderBusy
            : locked == WorkLock::Result::Elsewhere       ? Stage::FolderElsewhere
                                                          : Stage::DataBackup;
        return false;
    }
    return true;
}

ScoreUpdateJob::Outcome ScoreUpdateJob::backUpAndWrite(const Plan &plan)
{
    Outcome outcome;
    outcome.stage = Stage::Done;
    outcome.directory = plan.directory;
    written = Outcome();
    if (!lockForWriting(plan, &outcome))
        return outcome;

    const ReviewGroup main = plan.review.groups.isEmpty() ? ReviewGroup() : plan.review.groups.first();
    const EntryPurpose purpose = EntryPurpose::update(plan.resultsFile, main.label, main.shoot, plan.review.scores);
    switch (backUpTable(plan.directory, &outcome.historyFailure, &outcome.linkedFile, purpose)) {
    case BackupFailure::Linked:
        outcome.stage = Stage::LinkedTable;
        break;
    case BackupFailure::DataMissing:
        outcome.stage = Stage::DataMissing;
        break;
    case BackupFailure::DataCopy:
        outcome.stage = Stage::DataBackup;
        break;
    case BackupFailure::IndexCopy:
        outcome.stage = Stage::IndexBackup;
        break;
    case BackupFailure::None:
        break;
    }
    if (outcome.stage != Stage::Done) {
        releaseLocks();
        return outcome;
    }

    outcome.scriptFile = scriptPath();
    const Script script = writeScript(outcome.scriptFile, plan.review.lines);
    outcome.refused = script.refused;
    // A target given twice is one score: the counts are the look's.
    writingBefore = plan.before;
    writing = plan.review;
    outcome.written = writing.scores;
    outcome.leftOut = writing.leftOut;
    if (script.failure != ScriptFailure::None) {
        releaseLocks();
        outcome.stage = script.failure == ScriptFailure::Open ? Stage::ScriptOpen : Stage::ScriptWrite;
        outcome.writeFailure = script.reason;
        return outcome;
    }
    scriptSize = script.size;
    scriptDigest = script.sha256;
    written = outcome;
    return outcome;
}

void ScoreUpdateJob::runScript()
{
    if (written.scriptFile.isEmpty()) {
        qCDebug(lcJobs) << "No score script to apply";
        return;
    }
    phase = Phase::Applying;
    applying = generation;
    // The helper runs the script only as it was written: a file cut short
    // or changed since would delete rows without putting them back.
    QString reason;
    if (!WholeFile::holds(written.scriptFile, scriptSize, scriptDigest, &reason)) {
        qCDebug(lcJobs) << "The score script is not as written:" << reason;
        Outcome stopped = written;
        stopped.stage = Stage::ScriptWrite;
        stopped.writeFailure = reason;
        finishApplying(stopped);
        return;
    }
    // Until the table is read back: a program ended meanwhile leaves it
    // for the next start to tell. Without it, the helper does not run.
    QStringList lines;
    for (const ReviewLine *line : writing.usableLines())
        lines.append(line->text);
    if (!InterruptedUpdate::writeNote(written.directory, lines, &reason)) {
        qCDebug(lcJobs) << "No note of the running update in" << written.directory << reason;
        Outcome stopped = written;
        stopped.stage = Stage::NoteWrite;
        stopped.writeFailure = reason;
        finishApplying(stopped);
        return;
    }
    emit step(JobStep::Script);
    access->applyScript(written.directory, written.scriptFile);
}

// Whatever the helper's end, Result'arc is then asked what its table
// holds: a helper may say it succeeded and have written nothing, or refuse
// the script and have written it all the same. The locks stay until then.
void ScoreUpdateJob::scriptEnded(const HelperEnd &end)
{
    if (phase != Phase::Applying)
        return;
    written.helper = end;
    if (!end.started) {
        written.program = access->scriptProgram();
        written.stage = Stage::HelperNotStarted;
        finishApplying(written);
        return;
    }
    if (end.crashed || end.exitCode != 0)
        written.stage = Stage::HelperFailed;
    if (end.couldNotLoad())
        written.program = access->scriptProgram();
    written.readBack.asked = true;
    phase = Phase::ReadingBack;
    emit step(JobStep::ReadBack);
    access->query(written.directory, readBackQuery());
}

void ScoreUpdateJob::readBackAnswered(const ResultarcAccess::Answer &answer)
{
    Outcome outcome = written;
    Verification &verification = outcome.readBack;
    verification.read = answer.status == ResultarcAccess::Answer::Status::Rows;
    if (verification.read) {
        verification.found = compareReadBack(writing, &writingBefore, answer.rows);
        // An answer in another format tells nothing of the scores.
        verification.read = verification.found.readable;
        verification.failure = verification.found.failure;
        if (outcome.stage == Stage::Done && verification.read && !verification.found.complete())
            outcome.stage = Stage::ReadBackDiffers;
    } else {
        verification.failure = queryFailureText(answer, access->queryProgram());
    }
    if (outcome.stage == Stage::Done && !verification.read)
        outcome.stage = Stage::NotReadBack;
    qCDebug(lcJobs) << "Read back:" << verification.found.shown << "of" << verification.found.written
                    << "scores" << verification.failure;
    finishApplying(outcome);
}

void ScoreUpdateJob::finishApplying(Outcome outcome)
{
    phase = Phase::Idle;
    InterruptedUpdate::removeNote(outcome.directory);
    releaseLocks();
    written = Outcome();
    writing = ScoreReview();
    writingBefore = TableSnapshot();
    if (applying == generation)
        emitFinished(outcome);
}

void ScoreUpdateJob::cancel()
{
    ++generation;
    preparing = Plan();
    checking = Plan();
    if (phase == Phase::Applying)
        return; // the locks go when the helper ends
    if (isPreparing() || phase == Phase::ReadingBack)
        access->cancel();
    phase = Phase::Idle;
    written = Outcome();
    writing = ScoreReview();
    writingBefore = TableSnapshot();
    releaseLocks();
}

void ScoreUpdateJob::emitPrepared(const Plan &plan)
{
    Plan told = plan;
    if (told.notice.isNull())
        told.notice = noticeOf(told);
    emitQueued(this, generation, [this, told] { emit prepared(told); });
}

void ScoreUpdateJob::emitFinished(const Outcome &outcome)
{
    Outcome told = outcome;
    if (told.notice.isNull())
        told.notice = noticeOf(told);
    emitQueued(this, generation, [this, told] { emit finished(told); });
}

Notice ScoreUpdateJob::noticeOf(ReadFailure failure, const QString &fileName, const QString &firstLine)
{
    switch (failure) {
    case ReadFailure::None:
        break;
    case ReadFailure::Missing:
        return resultsFileMissingNotice(fileName);
    case ReadFailure::Unreadable:
        return resultsFileUnreadableNotice(fileName);
    case ReadFailure::NotResults:
        return notResultsFileNotice(fileName, notResultsLines, firstLine);
    }
    return Notice();
}

Notice ScoreUpdateJob::noticeOf(const Plan &plan)
{
    switch (plan.stage) {
    case Stage::NothingToDo:
        return noScoreNotice(plan.review.firstRefused(), refusedNotes(plan.review.lines),
                             refusedLinesCause(plan.review));
    case Stage::UnknownTargets:
        return unknownTargetsNotice(refusedNotes(plan.review.lines));
    case Stage::TargetsUnreadable:
        return targetsUnreadableNotice();
    case Stage::NothingToWrite:
        return nothingToWriteNotice(plan.review.scores, plan.review.leftOut, refusedNotes(plan.review.lines));
    case Stage::WorkFolder:
    case Stage::FolderBusy:
    case Stage::FolderElsewhere:
        return lockRefusedNotice(plan.folder, lockResultOf(plan.stage), plan.lock);
    default:
        return plan.notice;
    }
}

Notice ScoreUpdateJob::noticeOf(const Outcome &outcome)
{
    const Verification &readBack = outcome.readBack;
    const QString kept = outcome.historyFailure.isEmpty() ? tableKeptText()
                                                          : historyNotKeptText(outcome.historyFailure);
    Notice notice;
    switch (outcome.stage) {
    case Stage::Done:
        // Without a read-back (the helper's end alone was given), the count
        // says what was written, not what was seen.
        notice = scoresUpdatedNotice(readBack.read ? readBackCountText(outcome.written, outcome.leftOut)
                                                   : scoreCountText(outcome.written, outcome.leftOut),
                                     kept);
        break;
    case Stage::NothingToDo:
    case Stage::UnknownTargets:
    case Stage::TargetsUnreadable:
    case Stage::HelpersMissing:
    case Stage::NothingToWrite:
    case Stage::HelperIncomplete:
        return outcome.notice;
    case Stage::WorkFolder:
    case Stage::FolderBusy:
    case Stage::FolderElsewhere:
        return lockRefusedNotice(outcome.folder, lockResultOf(outcome.stage), outcome.lock);
    case Stage::DataMissing:
        return tableMissingNotice(outcome.directory);
    case Stage::DataBackup:
        // With the system's reason when no lock could be made beside the table.
        return backupFailedNotice(QStringLiteral("Resultat.FIC"), outcome.lock.reason);
    case Stage::IndexBackup:
        return backupFailedNotice(QStringLiteral("Resultat.ndx"), QString());
    case Stage::ScriptOpen:
    case Stage::ScriptWrite:
        return scriptFileNotice(outcome.scriptFile, outcome.writeFailure);
    case Stage::LinkedTable:
        return linkedTableNotice(outcome.linkedFile, outcome.directory);
    case Stage::NoteWrite:
        return updateNoteFailedNotice(InterruptedUpdate::notePath(outcome.directory), outcome.writeFailure);
    case Stage::HelperNotStarted:
        notice = launchFailedNotice(outcome.program);
        break;
    case Stage::HelperFailed: {
        const QString readBackLine = !readBack.asked ? QString()
            : readBack.read                          ? tableAfterFailureText(readBack.found)
                                                     : readBackFailedText(readBack.failure);
        // Ended by its system before it ran: what it lacks, then what the
        // table shows.
        if (outcome.helper.couldNotLoad() && !outcome.program.isEmpty()) {
            notice = helperIncompleteNotice(outcome.program);
            notice.details = readBackLine;
        } else {
            notice = updateFailedNotice(outcome.helper, readBackLine);
        }
        break;
    }
    case Stage::ReadBackDiffers:
        notice = readBackDiffersNotice(readBack.found);
        break;
    case Stage::NotReadBack:
        notice = scoresNotReadNotice(readBack.failure, outcome.written, outcome.leftOut, kept);
        break;
    case Stage::TableChanged:
        return tableChangedSinceLookNotice(outcome.changedSinceLook);
    }
    notice.notes = refusedNotes(outcome.refused);
    return notice;
}
