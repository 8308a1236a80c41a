#pragma once

#include <cstddef>
#include <limits>
#include <memory_resource>
#include <new>

// While a ScarceMemory lives, the default memory resource is one that can be made to run out,
// so containers created meanwhile draw on it. What they got stays usable after it ends.
class ScarceMemory {
public:
    ScarceMemory() : previous_(std::pmr::set_default_resource(&resource())) {}
    ~ScarceMemory() {
        std::pmr::set_default_resource(previous_);
        runOutAfter(kPlenty);
    }
    ScarceMemory(const ScarceMemory&) = delete;
    ScarceMemory& operator=(const ScarceMemory&) = delete;

    static constexpr std::size_t kPlenty = std::numeric_limits<std::size_t>::max();

    // Hands out `allocations` more, then throws std::bad_alloc for every further one.
    void runOutAfter(std::size_t allocations) { resource().left = allocations; }

private:
    struct Resource : std::pmr::memory_resource {
        std::size_t left = kPlenty;

        void* do_allocate(std::size_t bytes, std::size_t alignment) override {
            if (left == 0)
                throw std::bad_alloc();
            if (left != kPlenty)
                --left;
            return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        }
        void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override {
            std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
        }
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    };

    // Never destroyed, so that memory taken from it can be given back at any time.
    static Resource& resource() {
        static Resource* const theResource = new Resource;
        return *theResource;
    }

    std::pmr::memory_resource* previous_;
};
