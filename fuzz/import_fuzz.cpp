// The profile import's reading of a file: the INI model and every check the
// import applies (the loaders' readers, the editor's checks, the path rule,
// the ranges of numbers). Whatever the bytes, it ends with an answer; and a
// file read and written once more gives the same bytes (nothing decoded is
// lost on the way).

#include "app/profile_import.h"
#include "ini/ini_document.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IniDocument file = IniDocument::FromBytes(bytes);
    (void)CheckImportFile(file);
    const QByteArray once = file.ToBytes();
    const QByteArray twice = IniDocument::FromBytes(once).ToBytes();
    if (once != twice)
        std::abort();
    return 0;
}
