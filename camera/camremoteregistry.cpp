/*
 * Keeps a process-wide list of component pointers behind one mutex. Registration appends and hands
 * back the slot's index; unregistering empties a slot and drops the whole list once every slot is
 * empty. withInstance finds the component whose session context matches and runs the body while
 * the lock is held.
 */
#include "camera/camremoteregistry.h"

#include "camera/camremote.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vimago::camremote {

namespace {

struct Registry {
    std::mutex lock;
    std::unique_ptr<std::vector<TCamRemote*>> cells;  // null: not created
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

int registerInstance(TCamRemote* component)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.cells)
        r.cells = std::make_unique<std::vector<TCamRemote*>>();
    r.cells->push_back(component);
    // Slots are never reused while the list lives: a third registration returns 2 even if slot 0
    // was emptied.
    return int(r.cells->size()) - 1;
}

bool unregisterInstance(int index)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.cells)
        return true;
    if (index >= 0 && index < int(r.cells->size()))
        (*r.cells)[size_t(index)] = nullptr;
    for (TCamRemote* cell : *r.cells)
        if (cell)
            return false;
    // The list is dropped only when empty, so the next registration starts again at index 0; true
    // tells the caller it held the last slot.
    r.cells.reset();
    return true;
}

int registrySize()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.cells ? int(r.cells->size()) : 0;
}

bool withInstance(void* context, const std::function<void(TCamRemote&)>& body)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.cells || !context)
        return false;
    for (TCamRemote* cell : *r.cells) {
        if (cell && cell->Session().Context() == context) {
            // The body runs under the non-recursive lock, so it must not register or unregister.
            body(*cell);
            return true;
        }
    }
    return false;
}

}  // namespace vimago::camremote
