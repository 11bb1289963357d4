// libzip, a reader nobody here wrote, opens the AES archives with the
// password set as its default (zip_set_default_password), gives back every
// file's bytes, and refuses the entries with a wrong password.

#include "archive/winzip_aes.h"

#include "archive_test_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace archive_test;

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct LibzipRead {
    std::string error;                          // opening failed
    std::map<std::string, std::string> files;   // name -> the bytes read
    std::map<std::string, int> refused;         // name -> libzip error code when the entry would not open
    std::map<std::string, int> endErrors;       // name -> libzip error code that ended the reading
};

LibzipRead ReadWithLibzip(const std::string& path, const std::string& password) {
    LibzipRead read;
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        read.error = "zip_open failed with " + std::to_string(code);
        return read;
    }
    zip_set_default_password(archive.get(), password.c_str());
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name.back() == '/')
            continue;
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            read.refused[name] = zip_error_code_zip(zip_get_error(archive.get()));
            zip_error_clear(archive.get());
            continue;
        }
        std::string bytes;
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        if (n < 0)
            read.endErrors[name] = zip_error_code_zip(zip_file_get_error(file));
        read.files[name] = bytes;
        zip_fclose(file);
    }
    return read;
}

// libzip before 1.8 compares an AE-2 entry's data with the CRC field, which
// AE-2 leaves 0, and reports a CRC error once it has given every byte
// (libzip issue 261). Later versions must read the entries without any error.
bool LibzipChecksAe2Crc() {
    int major = 0, minor = 0;
    std::sscanf(zip_libzip_version(), "%d.%d", &major, &minor);
    return major == 1 && minor < 8;
}

} // namespace

TEST(ZipWriterAesLibzip, OpensWithTheDefaultPasswordAndRefusesAWrongOne) {
    if (!archive::WinZipAesAvailable())
        GTEST_SKIP() << "this build has no AES (no OpenSSL)";
    TempFolder dir;
    const std::map<std::string, std::string> source{
        {"a.txt", std::string(200'000, 'a')},
        {"sub/b.bin", RandomBytes(70'000, 3)},
        {"sub/empty.txt", ""},
        {"sub/tiny.txt", "x"},
    };
    for (const auto& [name, bytes] : source)
        WriteFile(dir / ("src/" + name), bytes);
    const std::string password = "s3cret-пароль";
    for (const int level : {0, 6}) {
        SCOPED_TRACE(level);
        TZipWriter writer;
        ConfigureAsEngines(writer, dir / "aes.zip", dir / "src/", level);
        writer.SetPassword(password);
        writer.SetEncryptionMethod(TZWCryptoAlgorithm::caAES_256);
        writer.FileMasks() = {"*.*"};
        WriteArchive(writer);

        const LibzipRead good = ReadWithLibzip(dir / "aes.zip", password);
        ASSERT_TRUE(good.error.empty()) << good.error;
        for (const auto& [name, code] : good.refused)
            ADD_FAILURE() << name << " refused with libzip error " << code;
        for (const auto& [name, bytes] : source)
            EXPECT_TRUE(good.files.count(name) && good.files.at(name) == bytes) << name;
        for (const auto& [name, code] : good.endErrors) {
            EXPECT_TRUE(LibzipChecksAe2Crc() && code == ZIP_ER_CRC)
                << name << ": libzip " << zip_libzip_version() << " ended the reading with error " << code;
        }

        const LibzipRead wrong = ReadWithLibzip(dir / "aes.zip", "wrong");
        ASSERT_TRUE(wrong.error.empty()) << wrong.error;
        EXPECT_TRUE(wrong.files.empty());
        EXPECT_EQ(wrong.refused.size(), source.size());
        // The verifier turns a wrong password away; in the rare case (1 in
        // 65,536) that it matches, the authentication code does.
        for (const auto& [name, code] : wrong.refused)
            EXPECT_TRUE(code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_CRC) << name << ": " << code;
    }
}
