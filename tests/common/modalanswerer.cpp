#include "modalanswerer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start();
}

void ModalAnswerer::answerFileDialog(const QString &path)
{
    fileAnswers.append(path.isNull() ? QString("") : path);
}

void ModalAnswerer::cancelFileDialog()
{
    fileAnswers.append(QString());
}

QStringList ModalAnswerer::boxSummaries() const
{
    QStringList summaries;
    for (const Box &box : boxes)
        summaries.append(box.title + QLatin1Char('|') + box.text);
    return summaries;
}

void ModalAnswerer::answerBox(QMessageBox::StandardButton button)
{
    boxAnswers.append(button);
}

void ModalAnswerer::clear()
{
    boxAnswers.clear();
    boxes.clear();
    looks.clear();
    fileDialogs.clear();
    fileAnswers.clear();
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        if (writesAfterLook && !modal)
            answerLook();
        return;
    }

    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxes.append({box->icon(), box->windowTitle(), box->text(), box->informativeText()});
        if (!boxAnswers.isEmpty() && box->button(boxAnswers.first()))
            box->button(boxAnswers.takeFirst())->click();
        else if (writesAfterLook && box->button(QMessageBox::Yes) && lookShown())
            box->button(QMessageBox::Yes)->click(); // Écrire, and write past what it asks
        else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else if (QPushButton *preset = box->defaultButton())
            preset->click();
        else
            box->accept();
        return;
    }

    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        FileDialogSeen seen{dialog->windowTitle(),
                            dialog->directory().absolutePath(),
                            dialog->selectedFiles(),
                            dialog->nameFilters(),
                            dialog->fileMode(),
                            dialog->acceptMode(),
                            dialog->options(),
                            false,
                            {}};
        for (const QFileDialog::DialogLabel label :
             {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
              QFileDialog::Accept, QFileDialog::Reject})
            seen.labels.insert(label, dialog->labelText(label));
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        if (answer.isNull()) {
            fileDialogs.append(seen);
            dialog->reject();
            return;
        }
        seen.answered = true;
        fileDialogs.append(seen);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        // selectFile() keeps the name typed so far while the name field has
        // the focus, as it has once the dialog's window is active.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(answer);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept() is protected
        if (dialog->isVisible()) // the dialog refused the answer (no such file)
            dialog->reject();
    }
}

bool ModalAnswerer::lookShown() const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        if (window->isVisible() && pages && pages->currentIndex() == 3)
            return true;
    }
    return false;
}

// A wizard on its page 3 with Suite ("Écrire") enabled is pressed on.
void ModalAnswerer::answerLook()
{
    if (lookPressPending)
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        auto *write = window->findChild<QPushButton *>(QStringLiteral("okButton"));
        if (!pages || !write || pages->currentIndex() != 3 || !write->isEnabled())
            continue;
        if (auto *heading = window->findChild<QLabel *>(QStringLiteral("reviewHeadingLabel")))
            looks.append(heading->text());
        // Pressed from the event loop: a box that Écrire leads to must find
        // this answerer's timer free to answer it. Pressed once: the timer
        // may come round again before the press (it does on Windows), and a
        // second press would start the update anew from page 1.
        lookPressPending = true;
        QPointer<QPushButton> button(write);
        QPointer<QStackedWidget> shown(pages);
        QMetaObject::invokeMethod(
            this,
            [this, button, shown] {
                lookPressPending = false;
                if (button && shown && shown->currentIndex() == 3 && button->isEnabled())
                    button->click();
            },
            Qt::QueuedConnection);
        return;
    }
}
