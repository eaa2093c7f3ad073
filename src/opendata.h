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

// A stream of our own over a FILE, as SDL_RWFromFP makes one, but one whose
// descriptor can be told (DescriptorOf), on sdl12-compat too, whose stream
// keeps its FILE out of sight: the tests name a tune by it.
inline FILE *StreamFile(SDL_RWops *rw) { return static_cast<FILE *>(rw->hidden.unknown.data1); }

inline int StreamSeek(SDL_RWops *rw, int offset, int whence)
{
    if (std::fseek(StreamFile(rw), offset, whence) != 0) {
        SDL_SetError("Error seeking in datastream");
        return -1;
    }
    return int(std::ftell(StreamFile(rw)));
}

inline int StreamRead(SDL_RWops *rw, void *into, int size, int count)
{
    const size_t got = std::fread(into, size_t(size), size_t(count), StreamFile(rw));
    if (got == 0 && std::ferror(StreamFile(rw)))
        SDL_SetError("Error reading from datastream");
    return int(got);
}

inline int StreamWrite(SDL_RWops *, const void *, int, int)
{
    SDL_SetError("Data files are read only");
    return -1;
}

inline int StreamClose(SDL_RWops *rw)
{
    std::fclose(StreamFile(rw));
    SDL_FreeRW(rw);
    return 0;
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
    SDL_RWops *rw = SDL_AllocRW();
    if (!rw) {
        std::fclose(file);
        return nullptr;
    }
    rw->seek = StreamSeek;
    rw->read = StreamRead;
    rw->write = StreamWrite;
    rw->close = StreamClose;
    rw->type = 0;   // none of the library's own kinds
    rw->hidden.unknown.data1 = file;
    return rw;
}

// The descriptor under a stream that RWFromDescriptor made, or -1.
inline int DescriptorOf(SDL_RWops *rw) { return rw && rw->close == StreamClose ? fileno(StreamFile(rw)) : -1; }

// The data file at `path` as such a stream; null when the file is missing or
// not a regular file.
inline SDL_RWops *RWFromDataFile(const char *path) { return RWFromDescriptor(OpenDataFile(path)); }

// True when something other than a regular file stands at `path`, which a
// message may then say.
inline bool SpecialFileAt(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}
