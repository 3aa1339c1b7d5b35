#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

// An allocator for the picture and the buffers of its size. Each frame touches a few hundred
// scattered rows of them, and with 4 KiB pages nearly every row needs its own page-table walk,
// which in a virtual machine cost about a third of a frame's copying. On Linux these buffers are
// therefore aligned to 2 MiB and offered to the kernel for transparent huge pages; elsewhere
// they are plain allocations.
template <typename T>
struct BigBufferAllocator {
    using value_type = T;
    BigBufferAllocator() = default;
    template <typename U>
    BigBufferAllocator(const BigBufferAllocator<U>&) {}

    T* allocate(std::size_t n) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        constexpr std::size_t huge = std::size_t(2) << 20;
        std::size_t bytes = n * sizeof(T);
        if (bytes >= huge / 2) {
            std::size_t rounded = (bytes + huge - 1) / huge * huge;
            void* p = std::aligned_alloc(huge, rounded);
            if (!p) throw std::bad_alloc();
            madvise(p, rounded, MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
#endif
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        if (n * sizeof(T) >= (std::size_t(1) << 20)) {
            std::free(p);
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const BigBufferAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const BigBufferAllocator<U>&) const {
        return false;
    }
};

template <typename T>
using BigBuffer = std::vector<T, BigBufferAllocator<T>>;
