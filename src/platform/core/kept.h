#pragma once
// Records kept for reading back (the debug log, what was sent and asked): only the latest
// ones, so a long session never grows them without end. Once a list holds `most` entries the
// oldest quarter goes at once, so each entry is moved a bounded number of times.
#include <cstddef>
#include <vector>

namespace plat {

// Makes room for one more entry; answers how many old ones were let go.
template <class T>
size_t keepLatest(std::vector<T>& list, size_t most) {
    if (list.size() < most) return 0;
    const size_t drop = most / 4;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
    return drop;
}

}  // namespace plat
