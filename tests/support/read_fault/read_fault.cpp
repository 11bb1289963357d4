/* A failing disk for the tests, loaded with LD_PRELOAD into the real programs:
 * reads of one file fail with EIO once they reach a given offset, as a disk
 * or a network folder that drops part-way through a file does.
 *
 *   NORVANE_READ_FAULT_FILE   the file (absolute path, as the kernel names it)
 *   NORVANE_READ_FAULT_AFTER  the offset from which reads fail (bytes before
 *                             it are read as usual)
 *   NORVANE_READ_FAULT_UNLESS optional: no faults while this file exists,
 *                             so a test can let the start-up read pass and
 *                             fail a later one by removing the file (itself,
 *                             or through a script action of a run)
 *
 * Only descriptors open on that file are touched; every other read goes
 * straight to the C library. */

#include <dlfcn.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

using read_fn = ssize_t (*)(int, void*, size_t);
using pread_fn = ssize_t (*)(int, void*, size_t, off_t);
using readv_fn = ssize_t (*)(int, const struct iovec*, int);

namespace {

/* The offset from which reads of fd fail, or -1 when fd is not the faulty file. */
long long FaultOffset(int fd) {
    const char* file = getenv("NORVANE_READ_FAULT_FILE");
    const char* after = getenv("NORVANE_READ_FAULT_AFTER");
    if (!file || !after)
        return -1;
    const char* unless = getenv("NORVANE_READ_FAULT_UNLESS");
    struct stat st;
    if (unless && *unless && stat(unless, &st) == 0)
        return -1;
    char link[64], target[PATH_MAX + 1];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, PATH_MAX);
    if (n <= 0)
        return -1;
    target[n] = '\0';
    if (strcmp(target, file) != 0)
        return -1;
    return atoll(after);
}

/* How many of count bytes at offset may be read; -1 with errno EIO when none. */
ssize_t Allowed(long long limit, long long offset, size_t count) {
    if (offset >= limit) {
        errno = EIO;
        return -1;
    }
    const long long left = limit - offset;
    return static_cast<ssize_t>(static_cast<long long>(count) < left ? static_cast<long long>(count) : left);
}

} // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
    static read_fn real;
    if (!real)
        real = reinterpret_cast<read_fn>(dlsym(RTLD_NEXT, "read"));
    const long long limit = FaultOffset(fd);
    if (limit < 0)
        return real(fd, buffer, count);
    const ssize_t allowed = Allowed(limit, lseek(fd, 0, SEEK_CUR), count);
    return allowed < 0 ? -1 : real(fd, buffer, static_cast<size_t>(allowed));
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
    (void)size;
    return read(fd, buffer, count);
}

ssize_t FaultyPread(const char* name, int fd, void* buffer, size_t count, off_t offset) {
    auto real = reinterpret_cast<pread_fn>(dlsym(RTLD_NEXT, name));
    const long long limit = FaultOffset(fd);
    if (limit < 0)
        return real(fd, buffer, count, offset);
    const ssize_t allowed = Allowed(limit, offset, count);
    return allowed < 0 ? -1 : real(fd, buffer, static_cast<size_t>(allowed), offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return FaultyPread("pread", fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return FaultyPread("pread64", fd, buffer, count, offset);
}

ssize_t readv(int fd, const struct iovec* vector, int parts) {
    static readv_fn realv;
    if (!realv)
        realv = reinterpret_cast<readv_fn>(dlsym(RTLD_NEXT, "readv"));
    const long long limit = FaultOffset(fd);
    if (limit < 0)
        return realv(fd, vector, parts);
    /* The first part only: a short read is what a failing disk gives first. */
    return parts > 0 ? read(fd, vector[0].iov_base, vector[0].iov_len) : 0;
}

} // extern "C"
