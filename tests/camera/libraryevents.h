#pragma once
// What a camera library's handlers saw, through the real binding; they run on the library's
// thread, so each record is taken under the recorder's lock and announced.
#include "camera/binding/cameralibrary.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vimago::test {

struct LibraryEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> objectEvents, stateEvents, propertyEvents;
    std::vector<EdsBaseRef> items;
    std::vector<std::string> itemNames;
    std::vector<uint32_t> percents;
    std::vector<std::thread::id> threads;

    template <typename Pred>
    bool waitFor(Pred pred, int ms = 60000)
    {
        std::unique_lock<std::mutex> lk(mutex);
        return changed.wait_for(lk, std::chrono::milliseconds(ms), pred);
    }
};

inline EdsError recordObject(EdsObjectEvent event, EdsBaseRef item, void* context)
{
    auto* e = static_cast<LibraryEvents*>(context);
    // A handler may call back into the library: it holds no lock of the library meanwhile.
    EdsDirectoryItemInfo info{};
    const EdsError r = eds().EdsGetDirectoryItemInfo(item, &info);
    std::lock_guard<std::mutex> lk(e->mutex);
    e->objectEvents.push_back(event);
    e->items.push_back(item);
    e->itemNames.push_back(r == 0 ? info.szFileName : "?");
    e->threads.push_back(std::this_thread::get_id());
    e->changed.notify_all();
    return 0;
}

inline EdsError recordState(EdsStateEvent event, uint32_t, void* context)
{
    auto* e = static_cast<LibraryEvents*>(context);
    std::lock_guard<std::mutex> lk(e->mutex);
    e->stateEvents.push_back(event);
    e->threads.push_back(std::this_thread::get_id());
    e->changed.notify_all();
    return 0;
}

inline EdsError recordProperty(EdsPropertyEvent event, EdsPropertyID property, uint32_t, void* context)
{
    auto* e = static_cast<LibraryEvents*>(context);
    std::lock_guard<std::mutex> lk(e->mutex);
    e->propertyEvents.push_back(event << 16 | property);
    e->threads.push_back(std::this_thread::get_id());
    e->changed.notify_all();
    return 0;
}

inline EdsError recordProgress(uint32_t percent, void* context, EdsBool*)
{
    auto* e = static_cast<LibraryEvents*>(context);
    std::lock_guard<std::mutex> lk(e->mutex);
    e->percents.push_back(percent);
    e->threads.push_back(std::this_thread::get_id());
    return 0;
}

}  // namespace vimago::test
