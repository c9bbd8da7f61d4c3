#pragma once

// Installs the message boxes of the ODBC layer, which itself does not use
// Qt Widgets: the Retry/Ignore box shown when a statement loses its server
// connection (asked on the user-interface thread; a statement on another
// thread waits for the answer) and the error boxes of the connection pool
// (shown on the user-interface thread; a worker does not wait for them).
// main() calls this once the application object exists.
void InstallODBCMessageBoxes();
