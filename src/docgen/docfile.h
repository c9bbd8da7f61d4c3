#pragma once

#include "docdata.h"
#include "docerror.h"

#include <QString>
#include <QStringList>

class TWorkPlace;

// Document files (.dcm): a finished page layout with its page settings,
// header and footer, labels and tables, in Windows-1251 with CR LF.
//
// Reading parses the whole file before anything is built, so a damaged or
// truncated file gives its message and leaves the page as it was.
class TDocFile
{
public:
    static const QString &magic(); // "*** KVO Document File ***"

    // Reads and checks a document file.
    static TFileResult read(const QString &path, TDocumentData &document);
    // The page settings, header and footer and components of a template or
    // document, found by their keywords. source names the file in messages.
    static TFileResult parsePage(const QStringList &lines, const QString &source, TDocumentData &document);

    // The file's lines: magic line, page settings, header and footer,
    // components.
    static QStringList toLines(const TDocumentData &document);
    static TFileResult write(const QString &path, const TDocumentData &document);

    // Reads a document into the page (its components are added); on failure
    // the page keeps what it had.
    static TFileResult load(const QString &path, TWorkPlace &page);
    // Writes the page as a document.
    static TFileResult save(const QString &path, const TWorkPlace &page);
};
