#pragma once
// Long camera work as jobs: a picture's download, the live view's start while the body turns
// its mirror, the photo's copy and decode, the pause after a release. Each runs on a thread of
// its own (a pause on a timer), one job at a time in the order they were asked for, and its end
// is a step taken from the window thread's event loop. The window never waits for a job: it
// paints, moves and takes input meanwhile, and a box opened meanwhile is an ordinary box. What
// would start other camera work asks cameraJobRunning() and leaves it, or comes back after the
// jobs (afterCameraJobs).
#include <chrono>
#include <exception>
#include <functional>

class QObject;

namespace vimago {

using CameraJobDone = std::function<void(std::exception_ptr failure)>;

// Window thread: `work` runs on a thread of its own once the jobs asked for before have ended;
// then `done` runs on the window thread with what `work` threw (null when nothing). A `done`
// whose context is gone by then is dropped; its work has ended all the same. Off the window
// thread, or without an application, both run here at once.
// A quiet job (a look for the camera) leaves the controls as they are: what the operator
// starts meanwhile comes after it.
inline constexpr bool CameraJobQuiet = true;
void runCameraJob(QObject* context, std::function<void()> work, CameraJobDone done,
                  bool quiet = false);

// A pause that counts as a job: nothing talks to the camera while it lasts, the window turns.
void runCameraPause(QObject* context, int ms, std::function<void()> done);

// Window thread, for the owner of what the jobs work on (the camera's component) at its end:
// the jobs not yet begun are dropped, and the one under way is waited for up to `limit`, without
// its end step. False when it is still held in the camera then: it is left to end by itself,
// and what it works on must stay alive (the camera library stays loaded to the program's end).
inline constexpr std::chrono::milliseconds kEndCameraJobsLimit{2000};
bool endCameraJobs(std::chrono::milliseconds limit = kEndCameraJobsLimit);

// True while a job endCameraJobs left held in the camera has not ended.
bool cameraJobLeftRunning();
// Window thread: `step` once no job left to end by itself runs any more (now when none does),
// for what such a job works on; one still held at the program's end is dropped with it.
void afterLeftCameraJobs(std::function<void()> step);

// True on the window thread while a job waits or runs (no longer in its own `done`), and until
// the steps that waited for the jobs have run.
bool cameraJobRunning();

// Runs `step` now when no job runs; otherwise from the event loop once every job asked for so
// far has ended, unless `context` is gone by then.
void afterCameraJobs(QObject* context, std::function<void()> step);

// `busy(true)` when the first job that is not quiet is asked for and `busy(false)` once no job
// is left; for the
// controls that would start conflicting camera work. Ends with `context`.
void onCameraJobsBusy(QObject* context, std::function<void(bool busy)> busy);

}  // namespace vimago
