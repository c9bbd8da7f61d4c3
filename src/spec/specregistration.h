#pragma once

// Enters the specification window into the window registry under
// "Спецификация" and installs the main window's printing of empty
// specification sheets. main() calls it before the main window exists.
void RegisterSpecificationWindows();
