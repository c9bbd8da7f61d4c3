#include "docwindows.h"

#include "doc.h"
#include "docrun.h"
#include "editfrm.h"

namespace {

class TDocWindowsImpl : public TDocWindows
{
public:
    // Every mode builds or reads its document in the editor, which shows
    // the progress and stays open, empty, when the build fails; the modes
    // that end in the preview hand the document over to it.
    TDocResult start(std::unique_ptr<TDocRun> run, TDocMode mode) override
    {
        return OpenDocEditor(std::move(run), mode);
    }
};

} // namespace

void InstallDocWindows()
{
    static TDocWindowsImpl windows;
    SetDocWindows(&windows);
}
