// The remote-control window's live-view frames: the direct or the safe preview by the
// live-view list, chosen anew at every frame.
#include "camera/remotewindow/formremote.h"

#include "camera/liveview/liveframes.h"
#include "common/radiogroup.h"

#include <QBuffer>
#include <QComboBox>

namespace vimago {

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
        // No box: the live view goes on, and the next frame may be one the window can show. A
        // run of such frames is noted once.
        if (!m_oversizedFrameNoted)
            WriteDebugLog(QString::fromStdString(refused.what()));
        m_oversizedFrameNoted = true;
        return;
    }
    m_oversizedFrameNoted = false;
}

void TFormRemote::rgViewfinderThreadClick()
{
    ComboBoxViewfinderThread->setCurrentIndex(rgViewfinderThread->itemIndex());
}

}  // namespace vimago
