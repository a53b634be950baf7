// The event queue: the library's handlers append entries on its thread, the dispatch timer
// hands the oldest to its event on the main thread, one a tick. A download's progress waits
// only as its newest report, behind everything queued before it.
#include "camera/component/camremote.h"

#include "camera/binding/cameralibrary.h"
#include "camera/component/componentregistry.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>

namespace vimago {

namespace {

template <typename T>
QByteArray bytesOf(const T& value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
}

template <typename T>
T valueOf(const QByteArray& bytes, qsizetype offset = 0)
{
    T value{};
    if (bytes.size() >= offset + qsizetype(sizeof value))
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// The remote event's payload: the event byte, three bytes 0, then the extra data.
QByteArray remotePayload(RemoteEventCallbackType event, const AdditionNotifyRemoteEventType& data)
{
    QByteArray payload(4, '\0');
    payload[0] = char(event);
    payload.append(bytesOf(data));
    return payload;
}

// The kinds of a download's progress; the probe's reports each keep their own place.
bool isDownloadProgress(uint8_t kind)
{
    switch (kind) {
    case kQueueRemoteTakePicture:
    case kQueueRemoteGetPicture:
    case kQueueRemoteGetMovie:
    case kQueueGetPicture:
        return true;
    default:
        return false;
    }
}

void releaseItem(EdsBaseRef item)
{
    if (item && cameraLibraryBound())
        eds().EdsRelease(item);
}

// A movie is an item whose extension starts with "M" (".MOV", ".MP4").
bool isMovie(EdsDirectoryItemRef item)
{
    EdsDirectoryItemInfo info{};
    if (!cameraLibraryBound())
        return false;
    eds().EdsGetDirectoryItemInfo(item, &info);  // unchecked: a failure leaves no name
    const QByteArray name(info.szFileName, qsizetype(strnlen(info.szFileName, sizeof info.szFileName)));
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && dot + 1 < name.size() && name[dot + 1] == 'M';
}

// Runs a handler's body for the component of `context`; whatever happens, the library
// gets 0.
EdsError handle(void* context, const std::function<void(TCamRemote&)>& body)
{
    try {
        componentregistry::withInstance(context, body);
    } catch (...) {
    }
    return 0;
}

}  // namespace

bool TCamRemote::QueueEvent(uint8_t kind, QByteArray payload)
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (!m_queueExists)
        return false;
    // A library reports a download far more often than one entry a tick goes out: queued one
    // behind the other, the reports would keep the photo waiting long after its file is whole.
    // The waiting report goes and the newest queues at the end: it never overtakes what came
    // before it.
    if (isDownloadProgress(kind)) {
        const auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                          [kind](const QueuedEvent& e) { return e.kind == kind; });
        if (waiting != m_queue.end())
            m_queue.erase(waiting);
    }
    m_queue.push_back({kind, std::move(payload)});
    return true;
}

bool TCamRemote::queueExists() const
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    return m_queueExists;
}

int TCamRemote::QueuedEventCount() const
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    return int(m_queue.size());
}

void TCamRemote::queuePercent(uint8_t kind, int32_t percent)
{
    QueueEvent(kind, bytesOf(percent));
}

void TCamRemote::freeQueue()
{
    std::deque<QueuedEvent> left;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_queueExists = false;
        left.swap(m_queue);
    }
}

EdsError TCamRemote::HandlePropertyEvent(EdsPropertyEvent event, EdsPropertyID, uint32_t,
                                         void* context)
{
    return handle(context, [event](TCamRemote& c) {
        // Only live view shows what a property change means.
        if (!c.queueExists() || !c.m_viewfinderTimer->Enabled() || !c.OnEvent)
            return;
        if (event == kEdsPropertyEvent_PropertyChanged)
            c.QueueEvent(kQueueCameraEvent, bytesOf(EventCallbackType{1, 11}.toWord()));
        else if (event == kEdsPropertyEvent_PropertyDescChanged)
            c.QueueEvent(kQueueCameraEvent, bytesOf(EventCallbackType{1, 14}.toWord()));
    });
}

EdsError TCamRemote::HandleStateEvent(EdsStateEvent event, uint32_t, void* context)
{
    return handle(context, [event](TCamRemote& c) {
        if (event == kEdsStateEvent_Shutdown)
            c.m_lost.store(true, std::memory_order_release);
        if (!c.queueExists() || !c.OnEvent)
            return;
        const auto queue = [&c](uint8_t severity, uint8_t code) {
            c.QueueEvent(kQueueCameraEvent, bytesOf(EventCallbackType{severity, code}.toWord()));
        };
        switch (event) {
        case kEdsStateEvent_Shutdown: queue(3, 13); break;
        case kEdsStateEvent_CaptureError: queue(3, 12); break;
        case kEdsStateEvent_InternalError: queue(3, 9); break;
        case kEdsStateEvent_WillSoonShutDown:
            try {
                c.ExtendShutDownTimer();
            } catch (...) {
                // The camera goes to sleep after all; nothing to report.
            }
            break;
        default: break;
        }
    });
}

EdsError TCamRemote::HandleObjectEvent(EdsObjectEvent event, EdsBaseRef item, void* context)
{
    bool taken = false;
    handle(context, [&](TCamRemote& c) {
        if (!c.queueExists() || !c.OnRemoteEvent)
            return;
        if (event == kEdsObjectEvent_DirItemRequestTransfer && item) {
            c.m_session->AddPendingPicture(item);
            taken = true;
            c.QueueEvent(kQueueRemoteEvent,
                         remotePayload(RemoteEventCallbackReleaseImageReady, {0x0202, 0}));
        } else if (event == kEdsObjectEvent_DirItemCreated && item && isMovie(item)) {
            c.m_session->AddPendingMovie(item);
            taken = true;
            c.QueueEvent(kQueueRemoteEvent,
                         remotePayload(RemoteEventCallbackReleaseMovieReady, {0, 0}));
        }
    });
    if (!taken)
        releaseItem(item);
    return 0;
}

EdsError TCamRemote::HandleDownloadProgress(uint32_t percent, void* context, EdsBool* cancel)
{
    return handle(context, [percent, cancel](TCamRemote& c) {
        if (cancel && c.m_giveUpDownloads.load(std::memory_order_relaxed))
            *cancel = true;
        if (c.queueExists() && c.m_session->DownloadState() == 1 && c.OnRemoteTakePictureEvent)
            c.queuePercent(kQueueRemoteTakePicture, int32_t(percent));
    });
}

void TCamRemote::DispatchCameraEvents()
{
    QueuedEvent entry;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        if (m_queue.empty())
            return;
        entry = std::move(m_queue.front());
        m_queue.pop_front();
    }
    // Out of the queue before the call: a handler that raises never sees its entry again,
    // and one that causes new entries finds the lock free.
    deliver(entry);
}

void TCamRemote::deliver(const QueuedEvent& entry)
{
    const QByteArray& p = entry.payload;
    switch (entry.kind) {
    case kQueueCameraEvent:
        if (OnEvent)
            OnEvent(EventCallbackType::fromWord(valueOf<uint16_t>(p)));
        break;
    case kQueueViewfinder:
        if (OnViewfinderEvent) {
            QByteArray bytes = p;
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            OnViewfinderEvent(stream, m_viewfinderPosition);
        }
        break;
    case kQueueRemoteEvent:
        if (OnRemoteEvent) {
            AdditionNotifyRemoteEventType data = valueOf<AdditionNotifyRemoteEventType>(p, 4);
            OnRemoteEvent(RemoteEventCallbackType(valueOf<uint8_t>(p)), data);
        }
        break;
    case kQueueRemoteTakePicture: OnRemoteTakePictureEvent(valueOf<int32_t>(p)); break;
    case kQueueRemoteGetPicture: OnRemoteGetPictureEvent(valueOf<int32_t>(p)); break;
    case kQueueRemoteGetMovie: OnRemoteGetMovieEvent(valueOf<int32_t>(p)); break;
    case kQueueGetPicture: OnGetPictureEvent(valueOf<int32_t>(p)); break;
    case kQueueRemoteProbeParam: OnRemoteProbeParamEvent(valueOf<int32_t>(p)); break;
    case kQueueRawDevelop: OnRawDevelopEvent(valueOf<int32_t>(p)); break;
    default: break;
    }
}

void TCamRemote::onDispatchTick()
{
    try {
        DispatchCameraEvents();
    } catch (...) {
        if (!OnDispatchException)
            throw;
        OnDispatchException(std::current_exception());
    }
}

}  // namespace vimago
