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
    if (isSafePreview(ComboBoxViewfinderThread->currentIndex())) {
        safePreview(frame, ViewfinderBitmap, NewFrameReady);
        return;
    }
    if (!m_host)
        return;
    directPreview(frame, ViewfinderBitmap, *m_host,
                  [this](FocusInfoType& info) { CamRemote->GetFocusInfo(info); });
}

void TFormRemote::rgViewfinderThreadClick()
{
    ComboBoxViewfinderThread->setCurrentIndex(rgViewfinderThread->itemIndex());
}

}  // namespace vimago
