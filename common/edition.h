#pragma once

namespace vimago {

// Which program drives the printout engine. The capture program and the English designer
// share the English texts; the French and Polish designers have their own.
enum class Edition { Capture, English, French, Polish };

}  // namespace vimago
