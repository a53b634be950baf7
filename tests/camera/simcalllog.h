#pragma once
// The simulated camera library's call log, one entry a call, oldest first.
#include "camera/simulator/simcontrol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vimago::test {

inline std::vector<std::string> simulatorCallLog(VimagoSim_CallLog_t* callLog)
{
    std::string text(callLog(nullptr, 0), '\0');
    callLog(text.data(), uint32_t(text.size() + 1));
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

}  // namespace vimago::test
