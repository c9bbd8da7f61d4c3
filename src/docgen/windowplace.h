#pragma once

#include "doc.h"

class QMdiArea;
class QWidget;

// Where the generator's windows go: the main window's MDI area when the
// run asks for MDI children and there is one, else the owner of a modal
// window.
QMdiArea *DocMdiArea(const TDocSettings &settings);
QWidget *DocModalOwner(const TDocSettings &settings);
// Shows a window of the generator as an MDI child that goes with it.
void ShowDocMdiChild(QMdiArea *area, QWidget *window);
