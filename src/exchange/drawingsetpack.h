#pragma once

#include "drawingset.h"

#include "db/inputfiles.h"

// Packing a drawing set: the drawings of the structure, the owner's
// specification sheets (as the specification window prints them) and its
// summary statement (through "Список.tpl", as the statement's window prints
// it) as PDF files, and the index, into one ZIP file.

// Reads the set and, when the owner exists, writes the archive at `zipPath`
// (WriteDrawingSetZip); the files of the connection's SQLite database and
// the template are inputs besides `inputs`. Returns the set with what was
// found and what is missing; a missing drawing is listed, not a failure.
// ETableFileError when the archive cannot be made (nothing is written then),
// EWalkError, EWalkStopped, EODBCError.
TDrawingSet PackDrawingSet(TODBCConnection &connection, TItemKind ownerKind, int ownerId, const QString &zipPath,
                           TInputFiles inputs, const TWalkControl &control = {});
