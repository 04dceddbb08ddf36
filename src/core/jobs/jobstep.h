#ifndef JOBSTEP_H
#define JOBSTEP_H

#include <QMetaType>

// The helper steps a job goes through, announced as each starts so that a
// front-end can say what it waits for.
enum class JobStep {
    Competitions, // the list of competitions
    Archers,      // the archers of one competition and shoot
    Targets,      // the targets Result'arc knows
    Current,      // the scores Result'arc holds before the update
    Script,       // the score script applied
    ReadBack,     // the scores read back once written
};

Q_DECLARE_METATYPE(JobStep)

#endif // JOBSTEP_H
