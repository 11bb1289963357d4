// The keys of an AES entry, derived from the password and salt with
// PBKDF2-HMAC-SHA1 and 1000 rounds, against Python's hashlib for passwords
// around SHA-1's block size (64 bytes), where HMAC hashes a long key first,
// and for each strength's salt and key length.

#include "archive/winzip_aes.h"

#include "archive_test_support.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace {

// Lowercase hex, two digits per byte, high nibble first, as Python's bytes.hex prints it; for
// example, byte 0xa5 gives "a5".
std::string Hex(const unsigned char* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

} // namespace

TEST(WinZipAesKeys, MatchPythonsPbkdf2ForEveryStrengthAndPasswordLength) {
    if (!archive::WinZipAesAvailable())
        GTEST_SKIP() << "this build has no AES (no OpenSSL)";
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const struct {
        std::string password;
        int strength;
    } cases[] = {{"", 3}, {"s3cret-пароль", 1}, {"s3cret-пароль", 2}, {"s3cret-пароль", 3},
                 {std::string(63, 'p'), 3}, {std::string(64, 'p'), 3}, {std::string(65, 'p'), 3},
                 {std::string(200, 'q'), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("password of " + std::to_string(c.password.size()) + " bytes, strength " +
                     std::to_string(c.strength));
        const std::size_t saltSize = archive::WinZipAesSaltSize(c.strength);
        // Each key is twice the salt's length for every strength.
        const std::size_t keySize = 2 * saltSize;
        // Seeding from password length and strength gives each case its own salt, the same on
        // every run.
        const std::string salt = RandomBytes(saltSize, static_cast<unsigned>(c.password.size() + c.strength));
        const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.data());
        const archive::WinZipAesKeys keys = archive::DeriveWinZipAesKeys(c.password, saltBytes, c.strength);
        ASSERT_TRUE(keys.error.empty()) << keys.error;
        // Cipher key, MAC key and verifier are laid end to end, in the order Python's single
        // derived output is compared against.
        const std::string ours = Hex(keys.cipherKey.data(), keySize) + Hex(keys.macKey.data(), keySize) +
                                 Hex(keys.verifier.data(), keys.verifier.size());
        // The password goes as hex behind an "h" that Python strips with [1:]. An empty password
        // therefore still makes a shell argument rather than vanishing and shifting the others.
        // The length asked for, 2 * keySize + 2, covers both keys and the verifier.
        const CommandResult python = RunCommand(
            "python3 -c 'import hashlib,sys; print(hashlib.pbkdf2_hmac(\"sha1\", bytes.fromhex(sys.argv[1][1:]), "
            "bytes.fromhex(sys.argv[2]), 1000, int(sys.argv[3])).hex())' h" +
            Hex(reinterpret_cast<const unsigned char*>(c.password.data()), c.password.size()) + " " +
            Hex(saltBytes, saltSize) + " " + std::to_string(2 * keySize + 2));
        ASSERT_EQ(python.exitCode, 0) << python.output;
        // Python's print ends its line with a newline.
        EXPECT_EQ(ours + "\n", python.output);
    }
}
