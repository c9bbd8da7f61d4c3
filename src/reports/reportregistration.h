#pragma once

// Enters the report windows into the window registry: "Количество
// вхождений", "Сводная ведомость" and "Где применяется". main() calls it
// before the main window exists.
void RegisterReportWindows();
