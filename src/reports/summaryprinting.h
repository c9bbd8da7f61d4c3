#pragma once

#include "summarystatement.h"

#include <functional>

class QWidget;

// How the summary statement window prints its list ("Печать списка"): the
// printing installs itself here at start-up. Without it the command stays
// disabled. `ownerText` is the text of the owner list.
using TSummaryPrinter =
    std::function<void(const TSummaryStatement &statement, const QString &ownerText, QWidget *window)>;
void SetSummaryPrinter(TSummaryPrinter printer);
const TSummaryPrinter &SummaryPrinter();
