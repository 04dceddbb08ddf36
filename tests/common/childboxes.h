#ifndef CHILDBOXES_H
#define CHILDBOXES_H

// Every box a child scenario showed, whole (icon, title, text, informative
// text), for the parent to check. The child calls reportChildBoxes() once;
// the boxes are written as JSON when the process ends, however it ends
// (the dialog ends it itself on std::exit). Header only.

#include "modalanswerer.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace childboxes {

inline QString &reportFile()
{
    static QString file;
    return file;
}

// Extra lines of the child's own ("name=value"), written with the boxes.
inline QJsonObject &facts()
{
    static QJsonObject values;
    return values;
}

inline void writeReport()
{
    QJsonArray boxes;
    for (const ModalAnswerer::Box &box : qAsConst(childAnswerer()->boxes)) {
        boxes.append(QJsonObject{{"icon", int(box.icon)},
                                 {"title", box.title},
                                 {"text", box.text},
                                 {"informativeText", box.informativeText}});
    }
    QJsonObject report = facts();
    report.insert("boxes", boxes);
    writeFile(reportFile(), QJsonDocument(report).toJson());
}

} // namespace childboxes

// In the child: report the boxes of childAnswerer() to that file at exit.
inline void reportChildBoxes(const QString &file)
{
    // Made before the handler is registered, so destroyed after it ran.
    childAnswerer();
    childboxes::facts();
    childboxes::reportFile() = file;
    std::atexit(childboxes::writeReport);
}

// In the child: a fact to report beside the boxes.
inline void reportChildFact(const QString &name, const QJsonValue &value)
{
    childboxes::facts().insert(name, value);
}

// In the parent: what the child reported, or an empty object.
inline QJsonObject readChildReport(const QString &file)
{
    return QJsonDocument::fromJson(readFile(file)).object();
}

inline QList<ModalAnswerer::Box> childBoxes(const QJsonObject &report)
{
    QList<ModalAnswerer::Box> boxes;
    for (const QJsonValue &value : report.value("boxes").toArray()) {
        const QJsonObject o = value.toObject();
        boxes.append({QMessageBox::Icon(o.value("icon").toInt()), o.value("title").toString(),
                      o.value("text").toString(), o.value("informativeText").toString()});
    }
    return boxes;
}

#endif // CHILDBOXES_H
