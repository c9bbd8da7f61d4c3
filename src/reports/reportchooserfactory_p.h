#pragma once

#include "itemchooser.h"

class TReportWindow;

// The owner chooser of the entry count and the summary statement, and the
// part chooser of the entry count and the where-used list.
TItemChooser *NewOwnerChooser();
TItemChooser *NewPartChooser();
