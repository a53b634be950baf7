#include "camera/component/componentregistry.h"

#include "camera/binding/cameralibrary.h"
#include "camera/component/camremote.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace vimago::componentregistry {

namespace {

struct Cell {
    TCamRemote* component = nullptr;
    int running = 0;  // handler bodies running with the component
};

struct Registry {
    std::mutex lock;
    std::condition_variable idle;                // a body ended
    std::unique_ptr<std::vector<Cell>> cells;    // null: not created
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
        r.cells = std::make_unique<std::vector<Cell>>();
    r.cells->push_back({component, 0});
    return int(r.cells->size()) - 1;
}

bool unregisterInstance(int index)
{
    Registry& r = registry();
    std::unique_lock<std::mutex> guard(r.lock);
    if (!r.cells)
        return true;
    if (index >= 0 && index < int(r.cells->size())) {
        // The cells vector stays while a body runs (it is freed only when all are empty).
        r.idle.wait(guard, [&] { return (*r.cells)[size_t(index)].running == 0; });
        (*r.cells)[size_t(index)].component = nullptr;
    }
    for (const Cell& cell : *r.cells)
        if (cell.component)
            return false;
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
    size_t index = 0;
    TCamRemote* component = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        const CameraLibrary::CallsBarred barred;
        if (!r.cells || !context)
            return false;
        for (; index < r.cells->size(); ++index) {
            Cell& cell = (*r.cells)[index];
            if (cell.component && cell.component->Session().Context() == context) {
                component = cell.component;
                ++cell.running;
                break;
            }
        }
    }
    if (!component)
        return false;
    // Without the lock: the body may call the library, and the library may wait for its own
    // thread, whose next handler needs the lock to find its component.
    struct Ended {
        Registry& r;
        size_t index;
        ~Ended()
        {
            {
                std::lock_guard<std::mutex> guard(r.lock);
                --(*r.cells)[index].running;
            }
            r.idle.notify_all();
        }
    } ended{r, index};
    body(*component);
    return true;
}

}  // namespace vimago::componentregistry
