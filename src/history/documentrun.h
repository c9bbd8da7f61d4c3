#pragma once

#include "docgen/doc.h"

#include <functional>

// How the history windows run a document: Execute (the generator's
// preview, with printing and PDF there) unless a test puts its own here.
std::function<TDocResult(TDoc &doc)> &HistoryDocumentRun();
