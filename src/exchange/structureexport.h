#pragma once

#include "exchangecolumns.h"

#include "reports/structuregraph.h"
#include "reports/summarystatement.h"

#include "db/odbcdatetime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TODBCConnection;

// Every field of an item row.
struct TExchangeItem
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    QString Cipher;
    QString Named;
    QString Format;
    QString FileName;
    QString Description;
    int Author = 0;
    int Auditor = 0;
    int Checker = 0;
    int Supervisor = 0;
    int Pages = 0;
    TDateTime Fdate = 0;
    int IsClosed = 0;
};

// One sheet of a spreadsheet: the header row and the rows of texts; the
// columns marked numeric hold whole numbers (or nothing), and each row may
// indent the text of one column (the name, by the level).
struct TExportSheet
{
    QString Title;
    QStringList Header;
    QList<bool> Numeric;
    QList<QStringList> Rows;
    int IndentColumn = -1;
    QList<int> Indent; // per row
};

// The multi-level export of a product or an assembly unit: the owner's row
// (level 0), then one row per link in the order the tree shows them, with
// the link's quantity, zone and position, the item's total in the owner and
// every field of the item; signers by name. A unit met again is written as
// its link alone, referring to the row where its own rows stand, so that the
// rows grow with the links, never with the paths through them.
struct TStructureExport
{
    bool OwnerFound = false;
    TExportSheet Structure;
    TExportSheet Summary; // "Сводная ведомость": the flat summary statement
};

// Reads the structure below the owner (every kind) with one statement per
// table and batch. EStructureCycle, EQuantityOverflow, EWalkStopped,
// EODBCError.
TStructureExport ReadStructureExport(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                     const TWalkControl &control = {});

// The title of the summary sheet.
QString SummarySheetTitle();
// The title of the structure sheet.
QString StructureSheetTitle();

// Every field of the items of a graph, by index (read a table and batch of
// ids at a time). EWalkStopped, EODBCError.
std::vector<TExchangeItem> ReadExchangeItems(TODBCConnection &connection, const TStructureGraph &graph,
                                             const TWalkControl &control = {});

// A date as the table writes it (dd.MM.yyyy), empty for the date 0.
QString ExchangeDateText(TDateTime date);

// A person's name as the table writes it: surname, first name and
// patronymic with single blanks; the person "—" as "—".
QString ExchangePersonName(const QString &surname, const QString &firstName, const QString &patronymic);
