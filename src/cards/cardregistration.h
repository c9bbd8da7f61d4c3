#pragma once

// Enters the windows of the cards folder into the window registry: the
// item cards, the link card, the people list, the one-line dictionary, the
// list of lists and the administrator window, and installs the quantity dialog of the tree's drops. main() calls it
// before the main window exists.
void RegisterCardWindows();
