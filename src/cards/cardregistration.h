#pragma once

// Enters the windows of the cards folder into the window registry: the
// item cards, the link card, the people list and the one-line dictionary,
// and installs the quantity dialog of the tree's drops. main() calls it
// before the main window exists.
void RegisterCardWindows();
