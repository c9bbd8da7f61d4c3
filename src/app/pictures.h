#pragma once

#include <QPixmap>

// The picture of the splash and the about window (a JPEG of the program's
// resources).
QPixmap TavrelPicture();
