#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace Module1 {
// The program's start: reads path.txt, connects to the main database (the
// connection dialog opens when that fails) and shows the login window.
int Main(int argc, char** argv);
// The start-up work inside the running application: claims the data folder,
// connects and shows the login window. False, after a message saying why,
// when the program must end instead: the data folder is unusable or in use by
// another instance, or the embedded database cannot be opened.
bool start();
// Connects the data layer's hooks to the windows that serve them.
void installHooks();

// Ends the program at once: closes the connections and leaves the event
// loop, with no question asked. Every exit path calls this.
void endProgram();
// Replaces what endProgram does (tests record the call instead).
void setEndProgramHandler(std::function<void()> handler);

// The file of the data folder that keeps the writes whose outcome the
// server could not tell, past the program's end (saved whole at each
// change; gone while none is kept).
QString keptWritesFile();
// Reads what an earlier run kept (the start, before any Save).
void restoreKeptWrites();
// Asks the server about them and tells what it answered, once for each
// (the main windows shown).
void tellKeptWrites(QWidget* parent = nullptr);
// Shows a box from the window's event loop once no write's transaction is
// open (Db::writeOpen): never while one holds its locks.
void showOutsideWrites(const std::function<void()>& show);
}
