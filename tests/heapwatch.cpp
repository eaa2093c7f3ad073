// The heap watch: the test programs' own malloc family forwards to glibc and
// counts the calls made while the watch is armed. ASan owns malloc in the
// sanitizer build and valgrind puts its own in place, so there it sees
// nothing and says so.
#include "harness.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <execinfo.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_WATCH_BUILT 0
#else
#define HEAP_WATCH_BUILT 1
#endif

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define UNDER_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define UNDER_VALGRIND false
#endif

namespace harness::heap {

namespace {

constexpr int kTraces = 6;
constexpr int kDepth = 24;

std::atomic<bool> armed{false};
std::atomic<long> gameCalls{0};
std::atomic<long> libraryCalls{0};
std::atomic<long> otherCalls{0};
pthread_t watchedThread;
// Call stacks of the first game allocations since the last arm().
void *trace[kTraces][kDepth];
int traceDepth[kTraces];
int traces = 0;
__thread bool inside;   // backtrace() may allocate the first time

[[maybe_unused]] void note()
{
    if (!armed.load(std::memory_order_relaxed) || inside)
        return;
    if (!pthread_equal(pthread_self(), watchedThread)) {
        otherCalls++;
        return;
    }
    if (inLibrary > 0) {
        libraryCalls++;
        return;
    }
    gameCalls++;
    if (traces < kTraces) {
        inside = true;
        traceDepth[traces] = backtrace(trace[traces], kDepth);
        traces++;
        inside = false;
    }
}

}  // namespace

bool watched() { return HEAP_WATCH_BUILT && !UNDER_VALGRIND; }

void arm()
{
    static const bool warm = [] {
        void *frames[4];
        backtrace(frames, 4);
        return true;
    }();
    (void)warm;
    watchedThread = pthread_self();
    traces = 0;
    armed = true;
}

void disarm() { armed = false; }

Counts counts() { return {gameCalls, libraryCalls, otherCalls}; }

std::string describe()
{
    std::string out;
    for (int i = 0; i < traces; i++) {
        char **names = backtrace_symbols(trace[i], traceDepth[i]);
        out += "allocation " + std::to_string(i) + ":\n";
        for (int j = 0; names && j < traceDepth[i]; j++)
            out += std::string("    ") + names[j] + "\n";
        std::free(names);
    }
    return out;
}

}  // namespace harness::heap

#if HEAP_WATCH_BUILT
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *old, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);

void *malloc(size_t size) noexcept
{
    harness::heap::note();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) noexcept
{
    harness::heap::note();
    return __libc_calloc(count, size);
}

void *realloc(void *old, size_t size) noexcept
{
    harness::heap::note();
    return __libc_realloc(old, size);
}

void *memalign(size_t alignment, size_t size) noexcept
{
    harness::heap::note();
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) noexcept
{
    harness::heap::note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) noexcept
{
    harness::heap::note();
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void free(void *block) noexcept { __libc_free(block); }
}
#endif
