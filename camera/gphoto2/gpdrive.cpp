/*
 * Sets a focus or autofocus action widget for a drive command. driveWidgetName picks the widget
 * and setDriveValue writes it. A lens drive goes through setLensDrive, which reads the widget's
 * type and fits the step to its choices, its range or a text using the gpmaps helpers. The
 * autofocus drive and its cancel set a toggle on or write a text of "1".
 */
#include "camera/gphoto2/gpdrive.h"

#include "camera/gphoto2/gpmaps.h"

#include <string>
#include <vector>

namespace gp2 {

using edsobj::CommandRequest;

const char* driveWidgetName(CommandRequest::Action action)
{
    // HalfPress and Autofocus share the autofocus drive widget; any other action sets no widget
    // and gives nullptr.
    switch (action) {
    case CommandRequest::HalfPress:
    case CommandRequest::Autofocus: return "autofocusdrive";
    // Canon EOS bodies only; a Nikon's autofocus drive ends by itself.
    case CommandRequest::CancelAutofocus: return "cancelautofocus";
    case CommandRequest::DriveLens: return "manualfocusdrive";
    default: return nullptr;
    }
}

namespace {

// Choices that cannot be read are skipped. When no choice, range amount or text fits the request,
// the widget is left unset and GP_ERROR_NOT_SUPPORTED is returned.
int setLensDrive(CameraWidget* widget, int32_t param)
{
    CameraWidgetType type;
    if (const int r = gp_widget_get_type(widget, &type); r != GP_OK)
        return r;
    switch (type) {
    case GP_WIDGET_RADIO:
    case GP_WIDGET_MENU: {
        std::vector<std::string> choices;
        for (int i = 0, n = gp_widget_count_choices(widget); i < n; ++i) {
            const char* c = nullptr;
            if (gp_widget_get_choice(widget, i, &c) == GP_OK && c)
                choices.emplace_back(c);
        }
        const auto choice = lensDriveChoice(param, choices);
        return choice ? gp_widget_set_value(widget, choice->c_str()) : GP_ERROR_NOT_SUPPORTED;
    }
    case GP_WIDGET_RANGE: {
        float min = 0, max = 0, increment = 0;
        if (const int r = gp_widget_get_range(widget, &min, &max, &increment); r != GP_OK)
            return r;
        const auto amount = lensDriveAmount(param, min, max, increment);
        // A range widget takes its value as a float passed by address, hence the pointer to the
        // clamped amount.
        return amount ? gp_widget_set_value(widget, &*amount) : GP_ERROR_NOT_SUPPORTED;
    }
    case GP_WIDGET_TEXT: {
        const auto text = lensDriveText(param);
        return text ? gp_widget_set_value(widget, text->c_str()) : GP_ERROR_NOT_SUPPORTED;
    }
    default:
        return GP_ERROR_NOT_SUPPORTED;
    }
}

}  // namespace

int setDriveValue(CameraWidget* widget, const CommandRequest& request, int32_t param)
{
    // A lens drive is fitted to the widget's type; everything else only needs switching on.
    if (request.action == CommandRequest::DriveLens)
        return setLensDrive(widget, param);
    // The autofocus drive and its cancel: a toggle set on, or a text of 1.
    CameraWidgetType type;
    if (const int r = gp_widget_get_type(widget, &type); r != GP_OK)
        return r;
    if (type == GP_WIDGET_TOGGLE) {
        const int on = 1;
        return gp_widget_set_value(widget, &on);
    }
    return type == GP_WIDGET_TEXT ? gp_widget_set_value(widget, "1") : GP_ERROR_NOT_SUPPORTED;
}

}  // namespace gp2
