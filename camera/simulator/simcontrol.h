#pragma once
// Test-only control calls of the simulated camera library, reached through dlsym.
//
// The call log holds one line per library call received, oldest first:
//   "<call>[ <arguments>] = 0x<result as eight hex digits>"
// e.g. "EdsSetPropertyData 0x106 0x1 = 0x00000000" (property id, then the first 32-bit word
// written), "EdsSendCommand 0x0 0 = 0x00000000" (command, parameter), "EdsTerminateSDK 0 =
// 0x00000000" (the objects still referenced, which the terminate freed).
#include <cstdint>

extern "C" {

// Queues an event on the simulator's thread for the first camera with an open session (or the
// first camera): 0x1xx property events (param: the property id), 0x2xx object events (0x208
// announces a new picture, 0x204 a new item: param 1 makes it a movie), 0x3xx state events
// (param: the event data). Returns 0, or an error code when there is no such camera.
uint32_t VimagoSim_InjectEvent(uint32_t event, uint32_t param);
typedef uint32_t VimagoSim_InjectEvent_t(uint32_t event, uint32_t param);

// Copies the call log, lines joined by "\n", NUL-terminated, cut to size - 1 bytes; returns
// the length of the whole log.
uint32_t VimagoSim_CallLog(char* buffer, uint32_t size);
typedef uint32_t VimagoSim_CallLog_t(char* buffer, uint32_t size);

void VimagoSim_ClearCallLog(void);
typedef void VimagoSim_ClearCallLog_t(void);

// Waits until no event is queued or being delivered; 1 when idle, 0 after the timeout.
int VimagoSim_WaitIdle(int timeoutMs);
typedef int VimagoSim_WaitIdle_t(int timeoutMs);

// Number of references that are still alive (not released).
int VimagoSim_LiveObjects(void);
typedef int VimagoSim_LiveObjects_t(void);

// A download that reaches atPercent (after that progress report, before its next chunk or
// its return) stops there until the hold is lifted with -1, as a camera whose transfer stalls.
void VimagoSim_HoldDownloads(int atPercent);
typedef void VimagoSim_HoldDownloads_t(int atPercent);

// Number of downloads stopped at the hold.
int VimagoSim_HeldDownloads(void);
typedef int VimagoSim_HeldDownloads_t(void);

// Every call of the library function `name` (e.g. "EdsOpenSession") waits, before it does
// anything, until the hold is lifted with an empty name or NULL, as a body slow to answer it.
void VimagoSim_HoldCalls(const char* name);
typedef void VimagoSim_HoldCalls_t(const char* name);

// Number of calls waiting at the hold.
int VimagoSim_HeldCalls(void);
typedef int VimagoSim_HeldCalls_t(void);

// Forgets the script, the camera states and the fault counters: the next EdsInitializeSDK
// reads the script again.
void VimagoSim_Reset(void);
typedef void VimagoSim_Reset_t(void);

}  // extern "C"
