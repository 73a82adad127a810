#pragma once
// The parts of a composite action (Sequence, Spawn): a list whose length is fixed when the
// composite is made, held in the composite itself up to N parts and on the heap beyond. Most
// composites have two to four parts; a game hit builds several, and one allocation per
// composite instead of three adds up.
#include <cstddef>
#include <memory>

namespace qx {

template <class T, std::size_t N> class ActionParts {
public:
    explicit ActionParts(std::size_t size) : _size(size) {
        if (size > N) _heap = std::make_unique<T[]>(size);
    }
    ActionParts(const ActionParts&) = delete;
    ActionParts& operator=(const ActionParts&) = delete;

    std::size_t size() const { return _size; }
    T* begin() { return _heap ? _heap.get() : _inline; }
    T* end() { return begin() + _size; }
    const T* begin() const { return _heap ? _heap.get() : _inline; }
    const T* end() const { return begin() + _size; }
    T& operator[](std::size_t i) { return begin()[i]; }
    const T& operator[](std::size_t i) const { return begin()[i]; }
    T& back() { return begin()[_size - 1]; }

private:
    std::size_t _size;
    T _inline[N];
    std::unique_ptr<T[]> _heap;
};

} // namespace qx
