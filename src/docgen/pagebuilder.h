#pragma once

#include "docdata.h"
#include "docerror.h"

class TWorkPlace;
class TPlaxTable;

// Builds a page from its stored form: applies the page settings and the
// header and footer, then creates labels and tables in file order and puts
// each below the component its anchor names, using that component's final
// height, so that components follow a table that grew.
//
// Building is all or nothing: when it fails, the components it made are
// removed and the page settings restored.
class TPageBuilder
{
public:
    explicit TPageBuilder(TWorkPlace &page);
    virtual ~TPageBuilder();

    TFileResult build(const TDocumentData &document);

protected:
    TWorkPlace &page() const { return m_page; }
    // Before the header is read (the filling of templates resets its
    // counters here).
    virtual void beforeHeader() {}
    // Fills a new table from its stored form; the table's layout waits
    // until this returns. The plain form takes the cells as stored.
    virtual void fillTable(TPlaxTable &table, const TTableData &data);
    // After a text has been given to a component (which may have had it
    // substituted): raises what stops the build there.
    virtual void textSet() {}

private:
    TWorkPlace &m_page;
};

// The stored form of a page, for writing: labels, then tables, in creation
// order, stably sorted by their top row and numbered in that order; each is
// anchored to the nearest preceding component that ends above it.
TDocumentData capturePage(const TWorkPlace &page);
