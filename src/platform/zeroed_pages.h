// Memory for large tables whose empty places are all zero bytes, taken straight from the
// system's zero-filled pages: making such a table writes nothing, and a page of it that no
// entry reaches is never handed to the process at all (a short run touches a few of them).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

// Under the address sanitizer the table comes from the heap (and is cleared there), so every
// access to it is still checked against its bounds.
#if defined(__SANITIZE_ADDRESS__)
#define TAV_ZEROED_PAGES_ON_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_ZEROED_PAGES_ON_THE_HEAP 1
#endif
#endif

namespace platform {

// An allocator for std::vector. Its value-initialisation writes nothing: T's value-initialised
// form must be all zero bytes, which the user asserts where it names T.
template <typename T>
struct ZeroedPagesAllocator {
    using value_type = T;

    ZeroedPagesAllocator() = default;
    template <typename U>
    ZeroedPagesAllocator(const ZeroedPagesAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count == 0) return nullptr;
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
#if defined(TAV_ZEROED_PAGES_ON_THE_HEAP)
        void* table = ::operator new(count * sizeof(T), std::align_val_t{alignof(T)});
        std::memset(table, 0, count * sizeof(T));
        return static_cast<T*>(table);
#else
        void* pages = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(pages);
#endif
    }
    void deallocate(T* table, size_t count) noexcept {
        if (table == nullptr) return;
#if defined(TAV_ZEROED_PAGES_ON_THE_HEAP)
        (void)count;
        ::operator delete(table, std::align_val_t{alignof(T)});
#else
        ::munmap(table, count * sizeof(T));
#endif
    }

    // A place value-initialised is already there; anything else is built as usual.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename First, typename... Rest>
    void construct(U* place, First&& first, Rest&&... rest) {
        ::new (static_cast<void*>(place)) U(std::forward<First>(first), std::forward<Rest>(rest)...);
    }

    template <typename U>
    bool operator==(const ZeroedPagesAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace platform
