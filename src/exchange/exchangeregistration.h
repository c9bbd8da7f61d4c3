#pragma once

// Enters "Экспорт структуры…" and "Импорт структуры…" into the window registry.
void RegisterExchangeWindows();
