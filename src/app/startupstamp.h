#pragma once

class QElapsedTimer;
class TFTavrel;

// The moments of the start-up, for measuring it from outside: with the
// environment variable TAVREL_STARTUP_STAMP set, the program writes one line
// to standard error when the root level of the tree has been read and shown
// (the first time only):
//   tavrel-startup: window W ms, timer S ms, tree T ms
// the times from the start of main() to the main window shown (W), to the
// start-up timer firing (S: the session start begins) and to the tree
// showing the products (T). Without the variable nothing is watched.
void WatchStartupIfAsked(TFTavrel &window, const QElapsedTimer &sinceMain);
