#pragma once

#include "model/journal.h"

#include <QString>

// Two programs on one database played in one test process: what runs
// inside AsOtherSession is journalled under another session's id, as the
// other program's writes would be; the windows of this one hear it from
// the journal as another session's change.
inline const QString kOtherSession = QStringLiteral("the-other-program");

template <class F>
void AsOtherSession(F &&write)
{
    TJournalSessionScope other(kOtherSession);
    write();
}

// Two records of the same row, each on connections of its own, read alike.
template <class Record>
void ReadBoth(Record &mine, Record &theirs, int id)
{
    for (Record *record : {&mine, &theirs}) {
        record->id.SetValue(id);
        record->Load();
    }
}
