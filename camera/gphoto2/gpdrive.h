#pragma once
// The drive commands on libgphoto2's action widgets: which widget a command sets, and the value
// it is given, chosen by the widget's type and its own choices so that the body's driver reads
// it back (a translated label on a translated desktop, a signed number in a range).
#include "camera/library/edscommands.h"

#include <gphoto2/gphoto2-widget.h>

namespace gp2 {

// The widget a command sets; nullptr for a command that sets none.
const char* driveWidgetName(edsobj::CommandRequest::Action action);

// Sets the widget to what the request asks of it: GP_OK, GP_ERROR_NOT_SUPPORTED when the widget
// offers nothing that does it, or libgphoto2's error.
int setDriveValue(CameraWidget* widget, const edsobj::CommandRequest& request, int32_t param);

}  // namespace gp2
