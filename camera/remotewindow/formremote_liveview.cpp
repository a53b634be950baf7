// The remote-control window's live-view frames: the direct or the safe preview by the
// live-view list, chosen anew at every frame.
#include "camera/remotewindow/formremote.h"

#include "camera/liveview/liveframes.h"
#include "common/radiogroup.h"

#include <QBuffer>

#include <chrono>
#include <QComboBox>

namespace vimago {

namespace {
// A live view whose frames are all too large fails once they have been refused this long (and
// more than once), as a start that the body refuses does after its tries.
constexpr std::chrono::milliseconds kRefusedFramesFor{3000};
}  // namespace

void TFormRemote::CamRemoteViewfinderEvent(QBuffer& jpeg, ViewfinderPositionType&)
{
    const QByteArray& frame = jpeg.data();
    try {
        if (isSafePreview(ComboBoxViewfinderThread->currentIndex())) {
            safePreview(frame, ViewfinderBitmap, NewFrameReady);
        } else if (m_host) {
            directPreview(frame, ViewfinderBitmap, *m_host,
                          [this](FocusInfoType& info) { CamRemote->GetFocusInfo(info); });
        }
    } catch (const LiveFrameTooLarge& refused) {
        // No box for one: the next frame may be one the window can show. A run of such frames
        // is noted once, and a long one ends the live view (its host tells the operator).
        const auto now = std::chrono::steady_clock::now();
        if (m_oversizedFrames++ == 0) {
            WriteDebugLog(QString::fromStdString(refused.what()));
            m_oversizedSince = now;
        } else if (m_oversizedFrames > 0 && now - m_oversizedSince >= kRefusedFramesFor && m_host) {
            m_oversizedFrames = -1;  // told once for the run
            m_host->LiveFramesRefused(refused.width(), refused.height());
        }
        return;
    }
    m_oversizedFrames = 0;
}

void TFormRemote::rgViewfinderThreadClick()
{
    ComboBoxViewfinderThread->setCurrentIndex(rgViewfinderThread->itemIndex());
}

}  // namespace vimago
