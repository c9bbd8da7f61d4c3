/*
 * Connects the specification classes to the shell: one call registers the window, and two lambdas
 * open the preview and print an empty sheet when called.
 */
#include "specregistration.h"

#include "formspecpreview.h"
#include "fspecification.h"
#include "specificpreview.h"

#include "app/shellservices.h"
#include "app/windowregistry.h"

#include <QMessageBox>
#include <QPrinter>

void RegisterSpecificationWindows()
{
    RegisterTavrelForm<TFSpecification>(QStringLiteral("Спецификация"));
    SetSpecificationPreview([](const QString &title, TSpecificationFill fill, QWidget *parent) {
        TFSpecification::ShowPreview(parent, title, fill);
    });
    SetBlankSheetPrinter([](bool firstSheet, QWidget *parent) {
        QPrinter printer(QPrinter::HighResolution);
        // Asked before the control is built, so a refusal ends the job with nothing created.
        if (!TFormSpecPreView::ChoosePrinter(printer, parent))
            return;
        // A std::exception from building or printing the control ends in a message box and does
        // not reach the caller.
        try {
            TSpecificPreView sheet; // a fresh control, freed afterwards
            if (firstSheet)
                sheet.PrintEmptyFirst(printer);
            else
                sheet.PrintEmptyFollowing(printer);
        } catch (const std::exception &error) {
            QMessageBox::critical(parent, QStringLiteral("Печать"), QString::fromStdString(error.what()));
        }
    });
}
