#pragma once
#include <QWidget>

namespace vimago {

class TfrmMain;

// The capture program: single instance, its windows in their order, the message loop.
// Returns the exit code (0 in both the first and a forwarding start).
int RunVimago(int argc, char** argv);

// Brings the program to the front for a second start: the main window restored when it was
// minimised, or an open modal dialog in its place.
void BringProgramToFront(QWidget* mainWindow);

// Cancels every modal dialog that is open, as Escape would.
void CancelOpenDialogs();

}  // namespace vimago
