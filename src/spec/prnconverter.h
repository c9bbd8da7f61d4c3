#pragma once

class QPagedPaintDevice;

// Turns millimetres into device units of the screen or of a printer:
// units = mm x resolution / 25.4 x zoom / 100, rounded to the nearest unit.
class TPrnConverter
{
public:
    double Zoom = 100; // percent
    int ResolutionX = 96; // units per inch
    int ResolutionY = 96;
    int OffsetX = 0; // unprintable margin at the left, units
    int OffsetY = 0; // unprintable margin at the top, units
    bool PrinterRead = false;

    // 96 units per inch and no offsets.
    void TakeScreenValues();
    // The device's resolution and the offsets of its printable area; a
    // device that reports no resolution leaves the previous values.
    void TakePrinterValues(const QPagedPaintDevice &device);

    int X(double mm) const;
    int Y(double mm) const;
};
