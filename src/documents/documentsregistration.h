#pragma once

// Enters "Документы" into the window registry; called from main().
void RegisterDocumentWindows();
