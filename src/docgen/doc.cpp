/*
 * Starts document runs and chooses where they take place. Execute and ExecuteMode copy the
 * component's settings into a new run, then hand it to the installed windows or, without any, run
 * it headless; ExecutePdf is headless even when windows are installed.
 */
#include "doc.h"

#include "docrun.h"

namespace {

TDocWindows *g_windows = nullptr;

// Indexed by the TDocMode value, so the order must match the enum; DocModeFromName turns a
// position back into a mode.
const char *const kModeNames[] = {"Execute",           "Print",      "ExecuteSave",      "ExecuteSaveNPrint",
                                  "ExecuteOpen",       "ExecuteOpenNPrint", "ExecuteEdit"};

} // namespace

QString DocModeName(TDocMode mode)
{
    return QString::fromLatin1(kModeNames[int(mode)]);
}

std::optional<TDocMode> DocModeFromName(const QString &name)
{
    for (int i = 0; i < int(std::size(kModeNames)); ++i)
        if (name == QLatin1String(kModeNames[i]))
            return TDocMode(i);
    return std::nullopt;
}

void SetDocWindows(TDocWindows *windows)
{
    g_windows = windows;
}

TDocWindows *DocWindows()
{
    return g_windows;
}

TDoc::TDoc(QObject *owner)
    : QObject(owner)
{
}

TDoc::~TDoc() = default;

TDocResult TDoc::Execute()
{
    return ExecuteMode(TDocMode::Execute);
}

TDocResult TDoc::ExecuteMode(TDocMode mode, const QString &documentFile)
{
    TDocSettings s = m_settings;
    s.DocumentFile = documentFile;
    auto run = std::make_unique<TDocRun>(s, this);
    // start takes over the run, so nothing here may use it after the move.
    if (TDocWindows *windows = DocWindows())
        return windows->start(std::move(run), mode);
    return run->runHeadless(mode);
}

TDocResult TDoc::ExecutePdf(const QString &pdfFile, const QString &documentFile)
{
    TDocSettings s = m_settings;
    s.PdfFile = pdfFile;
    s.DocumentFile = documentFile;
    TDocRun run(s, this);
    return run.runHeadless(documentFile.isEmpty() ? TDocMode::Print : TDocMode::ExecuteOpenNPrint);
}
