/*
 * Turns recorded message boxes into plain lines; the list overload calls the single-box one in
 * order.
 */
#include "boxdescription.h"

QString describe(const ModalAnswerer::Box &box)
{
    const QString icon = box.icon == QMessageBox::Critical      ? "critical"
                         : box.icon == QMessageBox::Information ? "information"
                         : box.icon == QMessageBox::Warning     ? "warning"
                         : box.icon == QMessageBox::Question    ? "question"
                                                                : QString::number(int(box.icon));
    // Empty fields keep their separator: a critical box titled A with text B and no informative
    // text gives "critical|A|B|".
    return QStringList{icon, box.title, box.text, box.informativeText}.join('|');
}

QStringList describe(const QList<ModalAnswerer::Box> &boxes)
{
    QStringList all;
    for (const ModalAnswerer::Box &box : boxes)
        all.append(describe(box));
    return all;
}
