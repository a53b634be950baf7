// The simulated camera library as the capture program meets it: the run's work folder is the
// program folder, holding the library's two files (links to the instrumented build of it), its
// script "simcamera.ini" and the picture it delivers, and the library is bound through the
// real binding.
#pragma once
#include "camera/component/camremote.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <vector>

namespace vimago::fuzz {

// Makes the program folder and binds the library, once. The library stays loaded to the end
// of the run, whatever the binding does: its coverage counters must not go away.
void bindSimulatedCamera();

// The script the next start of the library reads; the library forgets the one it read.
void setCameraScript(const QByteArray& script);
// The library forgets its script, its cameras' state and its fault counters.
void resetSimulatedCamera();

// The library's call log, one line a call, since the last clear.
std::vector<std::string> cameraCalls();
void clearCameraCalls();

// A camera component whose waits between retries return at once (nothing here waits for a
// camera: the simulated one answers at once).
std::unique_ptr<TCamRemote> makeComponent();
// Ends what the component began (remote mode, connection, library), as closing the window does.
void stopComponent(TCamRemote& cam);

}  // namespace vimago::fuzz
