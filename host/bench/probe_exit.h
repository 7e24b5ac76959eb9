#pragma once

// How both start-up programs end on the frame they wait for, so they are
// timed and measured alike.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace brivane::bench {

// The process's peak resident memory so far (VmHWM in /proc/self/status), in
// KiB; -1 where the kernel does not report it.
inline long peakResidentKiB()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

// Copies /proc/self/smaps to `path` (empty: nothing): where the resident
// memory is, mapping by mapping, for profiling what a screen costs.
inline void saveMemoryMap(const char *path)
{
    if (!path || !*path)
        return;
    std::FILE *in = std::fopen("/proc/self/smaps", "r");
    std::FILE *out = std::fopen(path, "w");
    char buffer[4096];
    std::size_t n = 0;
    while (in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

// Ends the process on the spot, from inside the frame's signal: nothing the
// program would start after its first frame, and no teardown, is counted.
// With `printPeak`, the peak resident memory goes to stdout first; with
// BRIVANE_PROBE_SMAPS=<file> in the environment, the memory map to that file.
[[noreturn]] inline void endAfterFrame(bool printPeak)
{
    saveMemoryMap(std::getenv("BRIVANE_PROBE_SMAPS"));
    if (printPeak)
        std::printf("%ld\n", peakResidentKiB());
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace brivane::bench
