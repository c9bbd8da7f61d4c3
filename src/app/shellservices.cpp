/*
 * Keeps replaceable callbacks in function-local statics and composes the Russian texts of a drop's
 * quantity request. A setter moves its function over the previous one, so the last installed wins.
 * The getters return a reference to the stored function itself, empty until a setter has run, and
 * calling it empty throws, so it must be tested first. Only the status note is called from here,
 * with a fallback of its own.
 */
#include "shellservices.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// Built at the first call, so a setter finds it ready whatever the order of static initialisation.
TQuantityDialog &quantityDialog()
{
    static TQuantityDialog dialog;
    return dialog;
}

TSpecificationPreview &specificationPreview()
{
    static TSpecificationPreview preview;
    return preview;
}

TBlankSheetPrinter &blankSheetPrinter()
{
    static TBlankSheetPrinter printer;
    return printer;
}

TStatusNote &statusNote()
{
    static TStatusNote note;
    return note;
}

} // namespace

void SetStatusNote(TStatusNote note)
{
    statusNote() = std::move(note);
}

void ShowStatusNote(const QString &text)
{
    if (const TStatusNote &note = statusNote()) {
        note(text);
        return;
    }
    // The class is matched by its meta-object name, which spares including the window's header.
    // The note stays for 15 seconds.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<QMainWindow *>(widget); main && main->inherits("TFTavrel"))
            main->statusBar()->showMessage(text, 15000);
}

void SetQuantityDialog(TQuantityDialog dialog)
{
    quantityDialog() = std::move(dialog);
}

const TQuantityDialog &QuantityDialog()
{
    return quantityDialog();
}

void SetSpecificationPreview(TSpecificationPreview preview)
{
    specificationPreview() = std::move(preview);
}

const TSpecificationPreview &SpecificationPreview()
{
    return specificationPreview();
}

void SetBlankSheetPrinter(TBlankSheetPrinter printer)
{
    blankSheetPrinter() = std::move(printer);
}

const TBlankSheetPrinter &BlankSheetPrinter()
{
    return blankSheetPrinter();
}

QString KindGenitive(TItemKind kind)
{
    switch (kind) {
    case TItemKind::CE:
        return QStringLiteral("сборочной единицы");
    case TItemKind::Detailes:
        return QStringLiteral("детали");
    case TItemKind::Standartes:
        return QStringLiteral("стандартной детали");
    case TItemKind::Materiales:
        return QStringLiteral("материала");
    case TItemKind::Shoping:
        return QStringLiteral("покупного изделия");
    case TItemKind::Documents:
        return QStringLiteral("документации");
    case TItemKind::Izdelie:
        return QStringLiteral("изделия");
    }
    // Reached only by a value outside the enumerators above.
    return QString();
}

QString IntoParentText(TItemKind parentKind)
{
    return parentKind == TItemKind::Izdelie ? QStringLiteral("в изделие") : QStringLiteral("в сборочную единицу");
}

TQuantityRequest QuantityRequestFor(const TIzd &item, const TIzd &parent)
{
    // An unknown table name still gives a readable request: "детали" for the item, "в сборочную
    // единицу" for the parent.
    const TItemKind itemKind = Schema::KindFromTableName(item.TableName).value_or(TItemKind::Detailes);
    const TItemKind parentKind = Schema::KindFromTableName(parent.TableName).value_or(TItemKind::CE);
    return {KindGenitive(itemKind),     item.Cipher + u' ' + item.Named,
            IntoParentText(parentKind), parent.Cipher + u' ' + parent.Named,
            item.Format,                item.Description};
}
