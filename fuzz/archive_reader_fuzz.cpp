// libFuzzer harness of the archive reader: listing, reading and decrypting
// whatever bytes it is given (see archive_reader_input.h).

#include "archive_reader_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        const char* shm = "/dev/shm";
        const char* tmp = std::getenv("TMPDIR");
        return std::string(::access(shm, W_OK) == 0 ? shm : tmp ? tmp : "/tmp");
    }();
    fuzzing::ReadArchiveInput(data, size, folder);
    return 0;
}
