#pragma once
#include <QWidget>

namespace vimago {

class TfrmMain;

// The capture program: single instance, its windows in their order, the message loop.
// Returns the exit code: 0 for the first copy and for a forwarding start, 1 when the
// single-instance lock could not be made, kStartFailedExitCode when the first copy's windows
// ended in an error.
int RunVimago(int argc, char** argv);

inline constexpr int kStartFailedExitCode = 2;

// The first copy's part, on the application object that exists: the windows in their order,
// the message loop until the main window closes, the windows' end. The message service in
// use answers the questions. Returns the exit code; an error no window event caught is
// reported as the application's errors are and gives kStartFailedExitCode.
int RunFirstCopy(const QString& lockName);

// Brings the program to the front for a second start: the main window restored when it was
// minimised, or an open modal dialog in its place.
void BringProgramToFront(QWidget* mainWindow);

// Cancels every modal dialog that is open, as Escape would.
void CancelOpenDialogs();

}  // namespace vimago
