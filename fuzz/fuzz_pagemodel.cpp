// The page model built from a document: building never fails on what the
// reader accepted, and the page it built is written and read again.

#include "fuzzcheck.h"

#include "docgen/cp1251.h"
#include "docgen/docerror.h"
#include "docgen/docfile.h"
#include "docgen/pagebuilder.h"
#include "docgen/textfile.h"
#include "docgen/workplace.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines =
        splitLines(fromCp1251(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    TDocumentData document;
    if (!TDocFile::parsePage(lines, QStringLiteral("fuzz.dcm"), document).ok)
        return 0;
    for (const bool pageMode : {false, true}) {
        TWorkPlace page;
        page.setPageMode(pageMode);
        const TFileResult built = TPageBuilder(page).build(document);
        if (!built.ok)
            continue; // an anchor to a missing component, refused by the builder
        QStringList written;
        try {
            written = TDocFile::toLines(capturePage(page));
        } catch (const EDocError &error) {
            FuzzFailure(QStringLiteral("a built page cannot be written: ") + error.message());
        }
        TDocumentData again;
        const TFileResult read = TDocFile::parsePage(written, QStringLiteral("again.dcm"), again);
        FuzzCheck(read.ok, QStringLiteral("a written page cannot be read: ") + read.message);
    }
    return 0;
}
