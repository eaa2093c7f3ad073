// opendata: opens the game's data files without ever blocking. A FIFO, a
// device or a directory in place of a picture or a sound counts as missing:
// opening a FIFO would wait for a writer for ever.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A descriptor of the regular file at `path`, opened for reading, or -1;
// `size`, when given, receives the file's length.
inline int OpenDataFile(const char *path, off_t *size = nullptr)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (size)
        *size = st.st_size;
    return fd;
}

// A stream over an open descriptor, which it owns, for SDL's loaders, which
// close it; null (and the descriptor closed) when none can be made.
inline SDL_RWops *RWFromDescriptor(int fd)
{
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    SDL_RWops *rw = SDL_RWFromFP(file, 1);
    if (!rw)
        std::fclose(file);
    return rw;
}

// The data file at `path` as such a stream; null when the file is missing or
// not a regular file.
inline SDL_RWops *RWFromDataFile(const char *path) { return RWFromDescriptor(OpenDataFile(path)); }

// True when something other than a regular file stands at `path`; a path
// where nothing stands is left to the caller's loader to report.
inline bool SpecialFileAt(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}
