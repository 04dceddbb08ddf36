// The helper behind a gate of gatedhelper.h, as a program, for Windows where
// its shell script cannot run. It reads the file "<its own path>.gate": the
// pattern of the calls that wait ("*" stands for any text, matched against
// the arguments joined by blanks), the started file, the gate file, the done
// file and the helper to run, one a line.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

static void writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile config(QCoreApplication::applicationFilePath() + QStringLiteral(".gate"));
    if (!config.open(QIODevice::ReadOnly))
        return 126;
    const QStringList lines = QString::fromUtf8(config.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 5)
        return 126;
    const QString &pattern = lines.at(0);
    const QString &started = lines.at(1);
    const QString &gate = lines.at(2);
    const QString &done = lines.at(3);
    const QString &program = lines.at(4);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The pattern is the shell's: quoted text stands for itself.
    QString expression = QRegularExpression::escape(QString(pattern).remove(QLatin1Char('"')));
    expression.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    const bool gated = QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                          QRegularExpression::DotMatchesEverythingOption)
                           .match(arguments.join(QLatin1Char(' ')))
                           .hasMatch();
    if (gated) {
        writeWhole(started, QByteArray::number(QCoreApplication::applicationPid()));
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(gate) && waited.elapsed() < 120000)
            QThread::msleep(20);
    }

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(program, arguments);
    int code = 127;
    if (helper.waitForFinished(-1))
        code = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : 1;
    if (gated)
        writeWhole(done, QByteArray::number(code) + '\n');
    return code;
}
