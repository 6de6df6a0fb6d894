// Counts the pictures a player built on SDL hands to the screen, loaded into
// it with LD_PRELOAD: each SDL_RenderPresent is passed on unchanged and then
// counted in a small file the benchmark maps too
// (VELOMIRA_BENCH_PRESENT_COUNT, at least 8 bytes). ffplay presents once for
// each picture it shows (and again only when the window is exposed or
// resized, which nothing does during the benchmark), so the count is its
// delivered pictures, with no filter or log line added to its work: a
// relaxed increment in shared memory, no system call.
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<long long>* sharedCount()
{
    static std::atomic<long long>* const count = []() -> std::atomic<long long>* {
        const char* path = std::getenv("VELOMIRA_BENCH_PRESENT_COUNT");
        const int file = path ? open(path, O_RDWR) : -1;
        if (file < 0)
            return nullptr;
        void* map = mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        close(file);
        return map == MAP_FAILED ? nullptr : static_cast<std::atomic<long long>*>(map);
    }();
    return count;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SDL_RenderPresent(void* renderer)
{
    using Present = void (*)(void*);
    static const auto next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (next)
        next(renderer);
    if (std::atomic<long long>* count = sharedCount())
        count->fetch_add(1, std::memory_order_relaxed);
}
