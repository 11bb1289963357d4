#pragma once

// AES encryption of ZIP entries in the WinZip form (AE-1 and AE-2): method
// 99 with the real method in an extra field of its own, keys derived from the
// password and a random salt per entry with PBKDF2-HMAC-SHA1 (1000 rounds),
// a 2-byte password verifier after the salt, AES in counter mode with a
// little-endian counter that starts at 1, and the first 10 bytes of an
// HMAC-SHA1 over the encrypted data after it.
//
// Through OpenSSL's libcrypto where the build has it; without it,
// WinZipAesAvailable() is false and every other call fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace archive {

inline constexpr std::uint16_t kMethodWinZipAes = 99;
inline constexpr std::uint16_t kWinZipAesExtraId = 0x9901;
inline constexpr std::size_t kWinZipAesExtraSize = 7; // data of the extra field, its 4-byte head not counted
inline constexpr std::uint16_t kWinZipAesVersion2 = 2; // AE-2: the CRC field is 0
inline constexpr int kWinZipAes256 = 3;                // strength 1, 2, 3: AES-128, -192, -256
inline constexpr std::size_t kWinZipAesVerifierSize = 2;
inline constexpr std::size_t kWinZipAesCodeSize = 10;
inline constexpr std::size_t kWinZipAesMaxSalt = 16;

// What the 0x9901 extra field of a header says.
struct WinZipAesField {
    std::uint16_t version = 0; // 1 (AE-1) or 2 (AE-2)
    int strength = 0;          // 1 to 3
    std::uint16_t method = 0;  // the compression method of the plain data
};

bool WinZipAesAvailable();
// 8, 12 or 16 bytes for strength 1, 2, 3; 0 for any other strength.
std::size_t WinZipAesSaltSize(int strength);
// The extra field, its 4-byte head included.
std::string WinZipAesExtra(const WinZipAesField& field);
// Finds and reads the field in a header's extra block; false without one
// (or with one too short to read).
bool TakeWinZipAesExtra(const unsigned char* extra, std::size_t length, WinZipAesField& field);
// Bytes from the system's secure random source; false (with error set) on failure.
bool SecureRandomBytes(unsigned char* data, std::size_t size, std::string& error);

// The keys of one entry, derived from the password and the entry's salt.
struct WinZipAesKeys {
    int strength = 0;
    std::array<unsigned char, 32> cipherKey{};
    std::array<unsigned char, 32> macKey{};
    std::array<unsigned char, kWinZipAesVerifierSize> verifier{};
    std::string error; // why the derivation failed; empty when the keys hold
};

WinZipAesKeys DeriveWinZipAesKeys(const std::string& password, const unsigned char* salt, int strength);

// The keys of an entry being written: a fresh salt, and the keys derived
// from it, perhaps in another thread (the derivation costs about a
// millisecond, which adds up over many small files).
struct WinZipAesEntryKeys {
    std::string password;
    int strength = kWinZipAes256;
    std::array<unsigned char, kWinZipAesMaxSalt> salt{};
    WinZipAesKeys keys;

    void Derive() { keys = DeriveWinZipAesKeys(password, salt.data(), strength); }
};

// The counter-mode cipher and the authentication code over one entry's
// encrypted data, in pieces of any size.
class WinZipAesStream {
public:
    explicit WinZipAesStream(const WinZipAesKeys& keys);
    ~WinZipAesStream();
    WinZipAesStream(const WinZipAesStream&) = delete;
    WinZipAesStream& operator=(const WinZipAesStream&) = delete;

    // Empty when the stream could be set up, else why not.
    const std::string& Error() const { return fError; }
    // In place; the code then covers the encrypted bytes.
    void Encrypt(unsigned char* data, std::size_t size);
    // In place; the code covers the bytes as they came in.
    void Decrypt(unsigned char* data, std::size_t size);
    // The authentication code of everything so far; the stream is done after it.
    std::array<unsigned char, kWinZipAesCodeSize> Code();

private:
    struct State;
    void Crypt(unsigned char* data, std::size_t size);

    std::unique_ptr<State> fState;
    std::string fError;
};

} // namespace archive
