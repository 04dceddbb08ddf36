#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QFileDialog>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the modal message boxes and file dialogs a test provokes, through
// QApplication::activeModalWidget(), and records what each one showed.
// Message boxes are answered with OK. File dialogs take the queued answers
// in order; a file dialog with no queued answer is cancelled. The look a
// score update shows before it writes (the wizard's page 3) is answered
// with Écrire, its heading kept in looks, and the question Écrire may ask
// there with Oui, unless the test looks itself.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QString informativeText;
    };

    struct FileDialogSeen
    {
        QString caption;
        QString directory;        // the folder the dialog opened in
        QStringList selectedFiles; // what it proposed before the answer
        QStringList nameFilters;
        QFileDialog::FileMode fileMode;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::Options options;
        bool answered;             // false when it was cancelled
        // What its labels and its accept and reject buttons read.
        QMap<QFileDialog::DialogLabel, QString> labels;
    };

    explicit ModalAnswerer(QObject *parent = nullptr);

    void answerFileDialog(const QString &path); // accept the next one with path
    void cancelFileDialog();                    // cancel the next one
    // Answer the next box that offers this button with it (a question, say);
    // a box without a queued answer gets OK, or its default button.
    void answerBox(QMessageBox::StandardButton button);
    void setWritesAfterLook(bool on) { writesAfterLook = on; }

    QList<Box> boxes;
    QList<FileDialogSeen> fileDialogs;
    QStringList looks; // the heading of each look answered

    // "title|text" of each box, handy for QCOMPARE against a whole list.
    QStringList boxSummaries() const;
    void clear();

private:
    void poll();
    void answerLook();
    bool lookShown() const;

    QTimer timer;
    QStringList fileAnswers; // a null QString means cancel
    QList<QMessageBox::StandardButton> boxAnswers;
    bool writesAfterLook = true;
    bool lookPressPending = false; // Écrire is pressed once per look
};

#endif // MODALANSWERER_H
