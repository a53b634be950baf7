#pragma once
// The registry of camera components: the library's handlers find their component through it.
// Cells are never removed while the registry lives, so the positions of the others stay valid.
#include <functional>

namespace vimago {

class TCamRemote;

namespace componentregistry {

// Appends a cell holding the component (creating the registry when needed); its position.
int registerInstance(TCamRemote* component);
// Empties the cell, once no handler body runs with its component. True when every cell is
// empty: the registry is freed then.
bool unregisterInstance(int index);
int registrySize();
// Runs `body` with the component whose session gave `context`; the component cannot go away
// meanwhile (its unregistering waits), yet the registry's lock is not held while the body runs,
// so the body may call the library. False, without running it, when there is none: the
// context of a destroyed component is only compared, never read.
bool withInstance(void* context, const std::function<void(TCamRemote&)>& body);

}  // namespace componentregistry
}  // namespace vimago
