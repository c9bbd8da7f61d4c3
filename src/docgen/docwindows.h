#pragma once

// Installs the generator's windows for TDoc: the editor for the modes that
// show it (ExecuteOpen, ExecuteEdit), the preview for the others.
void InstallDocWindows();
