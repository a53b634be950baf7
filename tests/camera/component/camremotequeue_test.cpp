// The event queue: what the library's handlers queue on the simulator's thread, and its
// delivery to the published events on the main thread, one entry a tick, oldest first.
#include "tests/camera/component/componenttest.h"

#include "camera/binding/camerrors.h"
#include "camera/component/componentregistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <future>
#include <thread>

using namespace vimago;
using namespace vimago::test;

namespace {

// What the published events received, one text an event, with the queue's length seen.
struct Delivered {
    // The text of each delivered event, in the order they arrived.
    std::vector<std::string> events;
    // QueuedEventCount as read inside each handler, that is, after its own entry has already been
    // taken off the queue.
    std::vector<int> queueLeft;
};

// Installs a handler on every published event, each writing into d. It is called again later to
// put back handlers a test has set to null.
void record(TCamRemote& cam, Delivered& d)
{
    // Captures cam and d by reference, so both must outlive the installed handlers.
    const auto note = [&cam, &d](std::string text) {
        d.events.push_back(std::move(text));
        d.queueLeft.push_back(cam.QueuedEventCount());
    };
    // Makes a handler for a percentage event that records "name p".
    const auto percent = [note](const char* name) {
        return [note, name](int32_t p) { note(std::string(name) + " " + std::to_string(p)); };
    };
    cam.OnEvent = [note](EventCallbackType e) {
        note("OnEvent " + std::to_string(e.Severity) + "/" + std::to_string(e.EventCode));
    };
    cam.OnRemoteEvent = [note](RemoteEventCallbackType e, AdditionNotifyRemoteEventType& data) {
        char text[64];
        std::snprintf(text, sizeof text, "OnRemoteEvent %d 0x%X %d", int(e), unsigned(data.DataReady),
                      int(data.ImageCount));
        note(text);
    };
    cam.OnViewfinderEvent = [note, &cam](QBuffer& jpeg, ViewfinderPositionType& meta) {
        // "own" means the handler got the component's own ViewfinderPosition object rather than
        // another one.
        const bool own = &meta == &cam.ViewfinderPosition();
        // The buffer's position before reading. A 0 shows the JPEG is handed over rewound to its
        // start.
        const std::string at = std::to_string(jpeg.pos());
        note("OnViewfinderEvent " + at + " " + jpeg.readAll().toStdString() + (own ? " own" : " other"));
    };
    cam.OnRemoteTakePictureEvent = percent("OnRemoteTakePictureEvent");
    cam.OnRemoteGetPictureEvent = percent("OnRemoteGetPictureEvent");
    cam.OnRemoteGetMovieEvent = percent("OnRemoteGetMovieEvent");
    cam.OnGetPictureEvent = percent("OnGetPictureEvent");
    cam.OnRemoteProbeParamEvent = percent("OnRemoteProbeParamEvent");
    cam.OnRawDevelopEvent = percent("OnRawDevelopEvent");
}

// Copies the raw bytes of v in host byte order. This is the form in which the tests hand payloads
// to QueueEvent.
template <typename T>
QByteArray bytes(const T& v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

QByteArray cameraEvent(uint8_t severity, uint8_t code)
{
    // A camera event's payload: severity and code packed by toWord, as raw bytes.
    return bytes(EventCallbackType{severity, code}.toWord());
}

}  // namespace

TEST_F(CameraComponent, EachKindReachesItsEventWithItsPayload)
{
    startComponent();
    cam->OpenCameraEnumeration();
    Delivered d;
    record(*cam, d);

    // The remote-event payload is a 4-byte event field whose first byte holds ReleaseImageReady,
    // which is delivered as 8. The AdditionNotifyRemoteEventType comes after it.
    QByteArray remote(4, '\0');
    remote[0] = char(RemoteEventCallbackReleaseImageReady);
    // 0x0202 and 5 come back in the delivered text as "0x202 5".
    remote.append(bytes(AdditionNotifyRemoteEventType{0x0202, 5}));
    const std::vector<std::pair<uint8_t, QByteArray>> entries = {
        {kQueueCameraEvent, cameraEvent(3, 13)},   {kQueueViewfinder, QByteArray("JPEG")},
        {kQueueRemoteEvent, remote},               {kQueueRemoteTakePicture, bytes(int32_t(33))},
        {kQueueRemoteGetPicture, bytes(int32_t(4))}, {kQueueRemoteGetMovie, bytes(int32_t(5))},
        {kQueueGetPicture, bytes(int32_t(6))},     {kQueueRemoteProbeParam, bytes(int32_t(7))},
        {kQueueRawDevelop, bytes(int32_t(8))},
    };
    // QueueEvent returns true when the entry was queued. After the SDK is stopped it returns
    // false, as a later test shows.
    for (const auto& [kind, payload] : entries)
        ASSERT_TRUE(cam->QueueEvent(kind, payload));

    // One entry a tick: each call of the dispatcher delivers exactly the oldest.
    for (size_t i = 0; i < entries.size(); ++i) {
        cam->DispatchCameraEvents();
        EXPECT_EQ(d.events.size(), i + 1);
    }
    // An extra tick on an empty queue delivers nothing, so the comparison still sees nine texts.
    cam->DispatchCameraEvents();
    EXPECT_EQ(d.events, (std::vector<std::string>{
                            "OnEvent 3/13",
                            "OnViewfinderEvent 0 JPEG own",
                            "OnRemoteEvent 8 0x202 5",
                            "OnRemoteTakePictureEvent 33",
                            "OnRemoteGetPictureEvent 4",
                            "OnRemoteGetMovieEvent 5",
                            "OnGetPictureEvent 6",
                            "OnRemoteProbeParamEvent 7",
                            "OnRawDevelopEvent 8",
                        }));
    // Nine were queued and the first handler already sees 8 left, so each entry is removed before
    // its handler runs.
    EXPECT_EQ(d.queueLeft, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));

    // An entry whose event is not assigned is taken and dropped.
    cam->OnEvent = nullptr;
    // With OnEvent null, this entry is taken off the queue, yet no text is recorded.
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(1, 11));
    cam->DispatchCameraEvents();
    EXPECT_EQ(cam->QueuedEventCount(), 0);
    EXPECT_EQ(d.events.size(), entries.size());
}

// A download's progress waits in the queue as its newest report only, so that the photo never
// waits behind stale percentages: a report drops the one still waiting and queues at the end,
// behind the entries older than itself, which keep their order. Every other entry, the probe's
// progress too, keeps its own place, one a tick.
TEST_F(CameraComponent, DownloadProgressWaitsOnlyAsItsNewestReportBehindOlderEntries)
{
    startComponent();
    cam->OpenCameraEnumeration();
    Delivered d;
    record(*cam, d);
    using Entry = std::pair<uint8_t, QByteArray>;
    // Take-picture progress is the download kind that collapses to its newest report.
    const auto progress = [](int32_t p) { return Entry{kQueueRemoteTakePicture, bytes(p)}; };
    const auto probe = [](int32_t p) { return Entry{kQueueRemoteProbeParam, bytes(p)}; };
    QByteArray remote(4, '\0');
    remote[0] = char(RemoteEventCallbackReleaseImageReady);
    remote.append(bytes(AdditionNotifyRemoteEventType{0x0202, 0}));
    std::vector<Entry> thirteen;
    // Integer percentages i*100/13: 7, 15, 23, and so on, ending at exactly 100 for i = 13.
    for (int i = 1; i <= 13; ++i)
        thirteen.push_back(progress(i * 100 / 13));
    struct Case {
        const char* name;
        std::vector<Entry> queued;
        std::vector<std::string> delivered;
    };
    // The burst is a camera event, thirteen reports, a remote event, then another camera event.
    // Each report replaces its predecessor at the end, so only 100 stays, second in line, ahead of
    // the two entries queued after it.
    std::vector<Entry> burst = {{kQueueCameraEvent, cameraEvent(3, 12)}};
    burst.insert(burst.end(), thirteen.begin(), thirteen.end());
    burst.push_back({kQueueRemoteEvent, remote});
    burst.push_back({kQueueCameraEvent, cameraEvent(3, 13)});
    // Case two: 20 drops 10 and queues after the remote event, then 30 drops 20 and queues after
    // 3/9. Case four: GetPicture 50 drops GetPicture 40 but not the take-picture report, because
    // each kind collapses on its own.
    const Case cases[] = {
        {"thirteen reports behind each other",
         burst,
         {"OnEvent 3/12", "OnRemoteTakePictureEvent 100", "OnRemoteEvent 8 0x202 0", "OnEvent 3/13"}},
        {"older entries stay in front of a newer report",
         {progress(10), {kQueueRemoteEvent, remote}, progress(20), {kQueueCameraEvent, cameraEvent(3, 9)},
          progress(30)},
         {"OnRemoteEvent 8 0x202 0", "OnEvent 3/9", "OnRemoteTakePictureEvent 30"}},
        {"the probe's reports each keep their place",
         {probe(10), probe(20), progress(40), probe(30), progress(50)},
         {"OnRemoteProbeParamEvent 10", "OnRemoteProbeParamEvent 20", "OnRemoteProbeParamEvent 30",
          "OnRemoteTakePictureEvent 50"}},
        {"each kind of download keeps its newest report",
         {{kQueueGetPicture, bytes(int32_t(40))}, progress(10), {kQueueGetPicture, bytes(int32_t(50))}},
         {"OnRemoteTakePictureEvent 10", "OnGetPictureEvent 50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.events.clear();
        for (const auto& [kind, payload] : c.queued)
            ASSERT_TRUE(cam->QueueEvent(kind, payload));
        // The count already equals the number of deliveries, so the dropping happens when an entry
        // is queued, not when it is delivered.
        EXPECT_EQ(cam->QueuedEventCount(), int(c.delivered.size()));
        // Still one entry a tick, oldest first.
        for (size_t i = 0; i < c.delivered.size(); ++i) {
            cam->DispatchCameraEvents();
            EXPECT_EQ(d.events.size(), i + 1);
        }
        EXPECT_EQ(d.events, c.delivered);
        EXPECT_EQ(cam->QueuedEventCount(), 0);
        // Drains anything left if a case failed, so it cannot spill into the next case.
        while (cam->QueuedEventCount() > 0)
            cam->DispatchCameraEvents();
    }

    // A report queued after the waiting one has gone out waits again, behind what came since.
    d.events.clear();
    cam->QueueEvent(kQueueRemoteTakePicture, bytes(int32_t(60)));
    // Report 60 is delivered here, so no report is waiting when 70 arrives. Report 70 then queues
    // behind 3/12 instead of replacing anything.
    cam->DispatchCameraEvents();
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(3, 12));
    cam->QueueEvent(kQueueRemoteTakePicture, bytes(int32_t(70)));
    while (cam->QueuedEventCount() > 0)
        cam->DispatchCameraEvents();
    EXPECT_EQ(d.events, (std::vector<std::string>{"OnRemoteTakePictureEvent 60", "OnEvent 3/12",
                                                  "OnRemoteTakePictureEvent 70"}));
}

TEST_F(CameraComponent, PictureAnnouncementAndDownloadProgressArriveInOrderWithTheFullOneAfterTheFile)
{
    const QByteArray picture = readFile(folder.file(QStringLiteral("SimPhoto.jpg")));
    ASSERT_GT(picture.size(), 3);
    // The chunk size is rounded up so the download takes exactly three chunks. For 1000 bytes the
    // chunk is 334, giving reports 33, 66 and 100.
    const int chunk = int((picture.size() + 2) / 3);
    QByteArray script = kTwoBodies;
    // Replaces the chunk size in the script so that the three-chunk arithmetic above holds.
    script.replace("DownloadChunk=4096", "DownloadChunk=" + QByteArray::number(chunk));
    startComponent(script);
    connectComponent();
    openRemote();
    Delivered d;
    record(*cam, d);
    const QString target = folder.file(QStringLiteral("G7.jpg"));
    // Stays -1 unless the 100 % report is delivered.
    qint64 sizeAtFull = -1;
    QByteArray fileAtFull;
    // Replaces the handler installed by record. At 100 it captures the target file's size and
    // bytes as they are at that moment.
    cam->OnRemoteTakePictureEvent = [&](int32_t p) {
        d.events.push_back("progress " + std::to_string(p));
        if (p == 100) {
            sizeAtFull = QFileInfo(target).size();
            fileAtFull = readFile(target);
        }
    };
    ASSERT_TRUE(waitIdle());  // the property events of the opening are over
    while (cam->QueuedEventCount() > 0)
        cam->DispatchCameraEvents();
    d.events.clear();

    cam->TakePicture();
    ASSERT_TRUE(waitIdle());
    // One entry waits: the remote event announcing the picture, which stays queued because no tick
    // has run yet.
    EXPECT_EQ(cam->QueuedEventCount(), 1);
    EXPECT_EQ(cam->Session().PendingPictureCount(), 1);
    // The window turns while the picture downloads: its reports are handed on one a tick, during
    // the download or after it, in the order they came; a report that finds an older one still
    // waiting takes its place, so some may be left out, never the last.
    cam->DownloadPicture(target, 1);
    ASSERT_TRUE(pumpUntil([&] { return !d.events.empty() && d.events.back() == "progress 100"; }));
    std::vector<std::string> reports;
    // The three percentages the chunks can report, in order. The last is capped at the file size,
    // so it is 100.
    for (int i = 1; i <= 3; ++i)
        reports.push_back("progress "
                          + std::to_string(std::min<qint64>(i * chunk, picture.size()) * 100 / picture.size()));
    ASSERT_GE(d.events.size(), 2u);
    // The announcement is delivered before any progress.
    EXPECT_EQ(d.events.front(), "OnRemoteEvent 8 0x202 0");
    auto next = reports.begin();
    // Each later event must appear in reports after the previous match. So reports come in order
    // and none repeats, but some may be missing.
    for (size_t i = 1; i < d.events.size(); ++i) {
        next = std::find(next, reports.end(), d.events[i]);
        ASSERT_NE(next, reports.end()) << d.events[i] << " out of order or unknown";
        ++next;
    }
    EXPECT_EQ(cam->QueuedEventCount(), 0);
    EXPECT_EQ(sizeAtFull, picture.size()) << "100 % comes after the file is complete";
    // The photo is handed on with its file whole on disk: every byte of it, not its size only.
    EXPECT_TRUE(fileAtFull == picture) << fileAtFull.size() << " of " << picture.size() << " bytes";
    EXPECT_EQ(readFile(target), picture);
}

TEST_F(CameraComponent, ProbeProgressIsQueuedDuringTheProbeAndDeliveredAfterIt)
{
    startComponent();
    connectComponent();
    Delivered d;
    record(*cam, d);
    ASSERT_TRUE(waitIdle());
    // The probe runs inside openRemote, so its reports are only queued here. Nothing is delivered
    // until ticks run on the main loop.
    openRemote(ReleaseModeOnlyToPC, true);
    EXPECT_TRUE(d.events.empty());
    // All 15 probe reports are queued, because probe progress is never collapsed.
    EXPECT_EQ(cam->QueuedEventCount(), 15);
    ASSERT_TRUE(pumpUntil([&] { return d.events.size() == 15; }));
    std::vector<std::string> expected;
    for (int p : {6, 24, 29, 35, 41, 47, 53, 59, 65, 71, 76, 82, 88, 94, 100})
        expected.push_back("OnRemoteProbeParamEvent " + std::to_string(p));
    EXPECT_EQ(d.events, expected);

    // Nobody listening: nothing is queued.
    cam->OnRemoteProbeParamEvent = nullptr;
    cam->CloseRemoteMode();
    openRemote(ReleaseModeOnlyToPC, true);
    EXPECT_EQ(cam->QueuedEventCount(), 0);
}

TEST_F(CameraComponent, PropertyEventsAreQueuedOnlyDuringLiveView)
{
    startComponent();
    connectComponent();
    Delivered d;
    record(*cam, d);
    ASSERT_TRUE(waitIdle());

    // Outside live view, a property change queues nothing.
    inject(kEdsPropertyEvent_PropertyChanged, kEdsPropID_Av);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cam->QueuedEventCount(), 0) << "outside live view";

    // Enabling the viewfinder timer is what counts as live view here.
    cam->TimerEOSViewfinder().SetEnabled(true);
    inject(kEdsPropertyEvent_PropertyChanged, kEdsPropID_Av);
    inject(kEdsPropertyEvent_PropertyDescChanged, kEdsPropID_Av);
    // An unknown property event. The expected output shows it queues nothing.
    inject(0x103, kEdsPropID_Av);
    ASSERT_TRUE(waitIdle());
    // With no OnEvent handler, the change injected next is not queued. Had it been, it would be
    // delivered after record puts the handlers back.
    cam->OnEvent = nullptr;
    inject(kEdsPropertyEvent_PropertyChanged, kEdsPropID_Av);
    ASSERT_TRUE(waitIdle());
    record(*cam, d);
    ASSERT_TRUE(pumpUntil([&] { return cam->QueuedEventCount() == 0; }));
    // A property change arrives as 1/11 and a descriptor change as 1/14.
    EXPECT_EQ(d.events, (std::vector<std::string>{"OnEvent 1/11", "OnEvent 1/14"}));
    // Turns live view off again.
    cam->TimerEOSViewfinder().SetEnabled(false);
}

TEST_F(CameraComponent, StateEventsBecomeCameraEventsAndTheSleepWarningExtendsTheTimer)
{
    struct Case {
        uint32_t event;
        std::vector<std::string> delivered;
        size_t extends;
    };
    const Case cases[] = {
        {kEdsStateEvent_Shutdown, {"OnEvent 3/13"}, 0},
        {kEdsStateEvent_CaptureError, {"OnEvent 3/12"}, 0},
        {kEdsStateEvent_InternalError, {"OnEvent 3/9"}, 0},
        {kEdsStateEvent_WillSoonShutDown, {}, 1},
        {0x302, {}, 0},
    };
    startComponent();
    connectComponent();
    Delivered d;
    record(*cam, d);
    ASSERT_TRUE(waitIdle());
    for (const Case& k : cases) {
        d.events.clear();
        clearLog();
        inject(k.event, 0);
        ASSERT_TRUE(waitIdle());
        while (cam->QueuedEventCount() > 0)
            cam->DispatchCameraEvents();
        EXPECT_EQ(d.events, k.delivered) << std::hex << k.event;
        // This log line is the command ExtendShutDownTimer sends, as the registry-lock test shows.
        // Only the sleep warning sends it.
        EXPECT_EQ(calls("EdsSendCommand 0x1 0x0 = 0x00000000").size(), k.extends) << std::hex << k.event;
    }

    // Without a receiver for camera events the camera is left to sleep.
    cam->OnEvent = nullptr;
    clearLog();
    inject(kEdsStateEvent_WillSoonShutDown, 0);
    inject(kEdsStateEvent_Shutdown, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(calls("EdsSendCommand").empty());
    EXPECT_EQ(cam->QueuedEventCount(), 0);

    // A sleep warning with no camera connected ends quietly in the handler.
    record(*cam, d);
    cam->Disconnect();
    clearLog();
    inject(kEdsStateEvent_WillSoonShutDown, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(calls("EdsSendCommand").empty());
    EXPECT_EQ(cam->QueuedEventCount(), 0);
}

TEST_F(CameraComponent, ObjectEventsQueuePicturesAndMoviesAndReleaseEverythingElse)
{
    startComponent();
    connectComponent();
    Delivered d;
    record(*cam, d);
    ASSERT_TRUE(waitIdle());
    // The number of live library objects before any item is announced. Each pending item holds
    // one.
    const int baseline = liveObjects();

    // With argument 0 the item is released at once, so the count of live objects is unchanged.
    inject(kEdsObjectEvent_DirItemCreated, 0);  // a picture saved on the card only
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cam->QueuedEventCount(), 0);
    EXPECT_EQ(liveObjects(), baseline);

    inject(kEdsObjectEvent_DirItemCreated, 1);  // a movie
    inject(kEdsObjectEvent_DirItemRequestTransfer, 0);
    ASSERT_TRUE(waitIdle());
    while (cam->QueuedEventCount() > 0)
        cam->DispatchCameraEvents();
    // The movie arrives as remote event 9 and the transfer request as 8 with 0x202. Each is held
    // as pending and keeps one live object.
    EXPECT_EQ(d.events, (std::vector<std::string>{"OnRemoteEvent 9 0x0 0", "OnRemoteEvent 8 0x202 0"}));
    EXPECT_EQ(cam->Session().PendingMovieCount(), 1);
    EXPECT_EQ(cam->Session().PendingPictureCount(), 1);
    EXPECT_EQ(liveObjects(), baseline + 2);

    // Without a receiver the announced items are released at once.
    cam->OnRemoteEvent = nullptr;
    inject(kEdsObjectEvent_DirItemRequestTransfer, 0);
    inject(kEdsObjectEvent_DirItemCreated, 1);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cam->QueuedEventCount(), 0);
    EXPECT_EQ(cam->Session().PendingPictureCount(), 1);
    EXPECT_EQ(liveObjects(), baseline + 2);

    // Disconnecting releases the pending items still held, bringing the count back to the
    // baseline.
    cam->Disconnect();
    EXPECT_EQ(liveObjects(), baseline);
}

TEST_F(CameraComponent, HandlerThatRaisesDoesNotSeeItsEntryAgain)
{
    startComponent();
    cam->OpenCameraEnumeration();
    std::vector<std::string> seen;
    std::vector<QString> errors;
    cam->OnEvent = [&](EventCallbackType e) {
        seen.push_back(std::to_string(e.EventCode));
        if (e.EventCode == 12)
            throw ECamException(QStringLiteral("handler failed"));
    };
    // Receives whatever a handler threw during dispatch. It is rethrown here only to read its
    // message.
    cam->OnDispatchException = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ECamException& e) {
            errors.push_back(e.message());
        }
    };
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(3, 12));
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(3, 13));
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 2 && cam->QueuedEventCount() == 0; }));
    // 12 is seen once and the next tick moves on to 13, so the entry that raised is not delivered
    // again.
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "13"}));
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("handler failed")});

    // Entries the handler itself causes are queued behind, not lost.
    seen.clear();
    // Queues a new entry while 11 is being delivered. It goes behind, and a later tick delivers
    // it.
    cam->OnEvent = [&](EventCallbackType e) {
        seen.push_back(std::to_string(e.EventCode));
        if (e.EventCode == 11)
            cam->QueueEvent(kQueueCameraEvent, cameraEvent(1, 14));
    };
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(1, 11));
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"11", "14"}));
}

TEST_F(CameraComponent, StoppingTheSdkFreesWhatIsLeftUndelivered)
{
    startComponent();
    connectComponent();
    Delivered d;
    record(*cam, d);
    ASSERT_TRUE(waitIdle());
    // Three reports of the same download kind, which collapse to one waiting entry.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cam->QueueEvent(kQueueRemoteTakePicture, bytes(int32_t(i))));
    cam->StopTheSDKs();
    EXPECT_EQ(cam->QueuedEventCount(), 0);
    // Once the SDK is stopped, the queue refuses new entries.
    EXPECT_FALSE(cam->QueueEvent(kQueueRemoteTakePicture, bytes(int32_t(9))));
    cam->DispatchCameraEvents();
    EXPECT_TRUE(d.events.empty());

    // Without a queue the handlers do nothing at all, not even the sleep warning's command.
    clearLog();
    void* context = cam->Session().Context();
    // The handlers return 0 here although they do nothing.
    EXPECT_EQ(TCamRemote::HandleStateEvent(kEdsStateEvent_WillSoonShutDown, 0, context), 0u);
    EXPECT_EQ(TCamRemote::HandleStateEvent(kEdsStateEvent_Shutdown, 0, context), 0u);
    EXPECT_TRUE(calls("EdsSendCommand").empty());
    EXPECT_EQ(cam->QueuedEventCount(), 0);
}

TEST_F(CameraComponent, HandlerMayStopTheSdkFromInsideTheTick)
{
    startComponent();
    cam->OpenCameraEnumeration();
    int seen = 0;
    cam->OnEvent = [&](EventCallbackType) {
        ++seen;
        cam->StopTheSDKs();  // frees the dispatch timer that is calling
    };
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(3, 13));
    cam->QueueEvent(kQueueCameraEvent, cameraEvent(3, 12));
    // The dispatch timer is gone once the handler has stopped the SDK.
    ASSERT_TRUE(pumpUntil([&] { return cam->DispatchTimer() == nullptr; }));
    // Runs deferred deletions and leftover events, so they happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The second entry is never delivered, and stopping cleared the queue.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(cam->QueuedEventCount(), 0);
}

TEST_F(CameraComponent, HandlersIgnoreContextsOfNoLiveComponent)
{
    startComponent();
    cam->OpenCameraEnumeration();
    cam->OnEvent = [](EventCallbackType) {};
    cam->OnRemoteTakePictureEvent = [](int32_t) {};
    auto gone = std::make_unique<TCamRemote>();
    // The context of a component that is then destroyed.
    void* stale = gone->Session().Context();
    gone.reset();
    int32_t stranger = cam->InstanceIndex();  // the right number at the wrong address
    // Three contexts: a freed component's, a different address holding the live component's index,
    // and null. Every handler ignores each of them.
    for (void* context : {stale, static_cast<void*>(&stranger), static_cast<void*>(nullptr)}) {
        EXPECT_EQ(TCamRemote::HandleStateEvent(kEdsStateEvent_Shutdown, 0, context), 0u);
        EXPECT_EQ(TCamRemote::HandlePropertyEvent(kEdsPropertyEvent_PropertyChanged, 0, 0, context), 0u);
        EXPECT_EQ(TCamRemote::HandleObjectEvent(kEdsObjectEvent_DirItemRequestTransfer, nullptr, context), 0u);
        EXPECT_EQ(TCamRemote::HandleDownloadProgress(50, context, nullptr), 0u);
    }
    EXPECT_EQ(cam->QueuedEventCount(), 0);
    // The live component's own context is accepted and queues the shutdown entry.
    EXPECT_EQ(TCamRemote::HandleStateEvent(kEdsStateEvent_Shutdown, 0, cam->Session().Context()), 0u);
    EXPECT_EQ(cam->QueuedEventCount(), 1);
}

// A handler's body runs without the registry's lock: it may call the library, and meanwhile
// components come and go on other threads. The library may wait for its own thread, so a body
// holding the lock through a library call could stall every other handler and component.
TEST_F(CameraComponent, HandlerBodiesRunWithoutTheRegistryLock)
{
    startComponent();
    connectComponent();
    void* context = cam->Session().Context();
    clearLog();
    // withInstance runs the body on the component the context names, and returns true when one is
    // found. The body's library call goes through.
    EXPECT_TRUE(componentregistry::withInstance(context,
                                                [](TCamRemote& c) { c.ExtendShutDownTimer(); }));
    EXPECT_EQ(calls("EdsSendCommand 0x1 0x0 = 0x00000000").size(), 1u);

    // A body that waits, as a library call may: another component is made and freed meanwhile.
    std::promise<void> entered;
    std::future<void> inBody = entered.get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread handler([&] {
        componentregistry::withInstance(context, [&](TCamRemote&) {
            entered.set_value();
            released.wait();
        });
    });
    inBody.wait();
    // Creates and destroys a second component on another thread. This needs the registry while the
    // handler's body is still waiting.
    auto other = std::async(std::launch::async, [] {
        TCamRemote second;
        return second.InstanceIndex();
    });
    // Up to 60 seconds. If the body held the registry lock, this would not finish in time.
    const bool cameAndWent = other.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // The body is released before the checks, so the join cannot hang even if the wait above timed
    // out.
    release.set_value();
    handler.join();
    EXPECT_TRUE(cameAndWent) << "the registry stayed locked while a handler's body ran";
    EXPECT_EQ(other.get(), 1);
    EXPECT_EQ(TCamRemote::InstanceRegistrySize(), 2);
}

TEST(CameraLibraryCalls, AreRefusedWhereTheRegistryLockIsHeld)
{
    {
        // While barred exists, library calls on this thread throw. Another thread is not affected,
        // and the bar ends with the scope.
        const CameraLibrary::CallsBarred barred;
        EXPECT_THROW(eds(), ECamException);
        std::thread elsewhere([] { EXPECT_NO_THROW(eds()); });
        elsewhere.join();
    }
    EXPECT_NO_THROW(eds());
}
