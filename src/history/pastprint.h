#pragma once

#include "paststructure.h"

#include "reports/summaryprint.h"
#include "spec/specsections.h"

// A structure as it was (a fixed version, a past moment) printed like the
// live one: its owner's specification assembled by the specification's
// own code from rows made of the structure, and its summary statement
// printed through "Список.tpl" from the statement's own walk.

// The owner's children as the specification window lists them: per
// section, in position order (rows of equal position in link order).
TSpecSectionRows PastSpecSectionRows(const TPastStructure &structure);
// The specification of the owner from those rows (EConvertError as the
// live one has it).
void AssemblePastSpecification(const TPastStructure &structure, TSpecification &spec);
// The summary statement of the structure, ready to print; `ownerText`
// names the owner on the sheet.
TSummaryPrint PastSummaryPrint(const TPastStructure &structure, const QString &ownerText);
