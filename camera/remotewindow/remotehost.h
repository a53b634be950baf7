#pragma once
// What the remote-control window needs of the capture program's main window. The camera
// library cannot see the main window itself, so the main window implements this and hands
// itself to the remote-control window; tests give a fake. Every call comes on the main thread.
#include "camera/liveview/liveviewhost.h"

#include <QString>

#include <functional>

namespace vimago {

// The live view's calls are those of TLiveViewHost.
class TRemoteHost : public TLiveViewHost {
public:
    // ---- the shot ----
    // "G7.jpg" in the program folder holds a complete new picture. `stored` is called once, on
    // the main thread, when the photo is kept where the next shot cannot overwrite it (true) or
    // could not be (false): until then the camera keeps its copy.
    virtual void PhotoTaken(std::function<void(bool stored)> stored) = 0;
    // The main window's download progress bar (0 to 100).
    virtual void SetProgressPosition(int percent) = 0;
    virtual int ProgressPosition() const = 0;

    // ---- settings file ----
    // An integer of the settings file; a missing key gives the default, which is written back.
    virtual int ReadSettingInt(const QString& key, int defaultValue) = 0;
    virtual void WriteSettingInt(const QString& key, int value) = 0;

    // ---- lighting settings the shooting parameters follow ----
    virtual bool UseZarvDevice() const = 0;
    virtual bool UseZarvLEDDevice() const = 0;
    virtual bool UseOtherFlash() const = 0;
    virtual void SetUseOtherFlash(bool on) = 0;

    // A run of live-view frames all refused for their size (width x height): the live view
    // shows nothing and cannot go on.
    virtual void LiveFramesRefused(int width, int height)
    {
        (void)width;
        (void)height;
    }
};

}  // namespace vimago
