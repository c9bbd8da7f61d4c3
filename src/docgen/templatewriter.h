#pragma once

#include "templatefile.h"

#include <QStringList>

// The lines of a template file for its variables, styles, named queries
// and page, in the layout the reader takes. The program itself never writes
// templates (they come from outside); this serves tools that make them,
// the benchmarks and the tests.
QStringList TemplateLines(const TTemplateData &data);
