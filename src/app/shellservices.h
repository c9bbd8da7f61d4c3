#pragma once

#include "model/izd.h"
#include "model/schemanames.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TSpecification;

// Services that windows of later subsystems offer the main window, which
// must not include them. Each is installed once at start-up; while one is
// missing, the command that needs it tells the user so.

// The quantity dialog of a drop onto the tree: its caption, which is not the
// entry count's "Количество вхождений" ...
inline const QString kQuantityDialogCaption = QStringLiteral("Вхождение в узел");
// ... what it shows ...
struct TQuantityRequest
{
    QString ItemKind;   // the dropped item's kind in the genitive: "детали"
    QString ItemText;   // its cipher, a blank and its name
    QString ParentKind; // "в изделие" or "в сборочную единицу"
    QString ParentText; // the parent's cipher, a blank and its name
    QString Format;     // the item's format and note (shown only)
    QString Description;
};
// ... and what it answers when accepted with OK or Yes (the texts of its boxes).
struct TQuantityAnswer
{
    QString Zone;
    QString Position;
    QString Quantity;
};
using TQuantityDialog = std::function<std::optional<TQuantityAnswer>(const TQuantityRequest &request, QWidget *parent)>;
void SetQuantityDialog(TQuantityDialog dialog);
const TQuantityDialog &QuantityDialog();

// "сборочной единицы", "детали", ... for the kinds that enter a parent.
QString KindGenitive(TItemKind kind);
// "в изделие" or "в сборочную единицу".
QString IntoParentText(TItemKind parentKind);
// The request for dropping `item` onto `parent`.
TQuantityRequest QuantityRequestFor(const TIzd &item, const TIzd &parent);

// Prints an empty specification sheet: the first (large title block) or a
// following one.
using TBlankSheetPrinter = std::function<void(bool firstSheet, QWidget *parent)>;
void SetBlankSheetPrinter(TBlankSheetPrinter printer);
const TBlankSheetPrinter &BlankSheetPrinter();

// The print preview of a specification that another window assembles (a
// fixed version's, say): the fill handler gets the specification empty and
// fills it; the preview draws, prints and saves its sheets.
using TSpecificationFill = std::function<void(TSpecification &spec)>;
using TSpecificationPreview = std::function<void(const QString &title, TSpecificationFill fill, QWidget *parent)>;
void SetSpecificationPreview(TSpecificationPreview preview);
const TSpecificationPreview &SpecificationPreview();

// A short note in the main window's status bar, such as what a card has
// just saved; nothing is shown without a main window. Tests replace it.
using TStatusNote = std::function<void(const QString &text)>;
void SetStatusNote(TStatusNote note);
void ShowStatusNote(const QString &text);
