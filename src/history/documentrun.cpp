/*
 * Holds the one replaceable function through which documents are executed.
 */
#include "documentrun.h"

std::function<TDocResult(TDoc &)> &HistoryDocumentRun()
{
    static std::function<TDocResult(TDoc &)> run = [](TDoc &doc) { return doc.Execute(); };
    return run;
}
