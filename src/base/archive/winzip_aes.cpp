/*
 * Implements WinZip AES. It writes the 0x9901 extra field and finds it again in a header's extra
 * block, derives keys with a PBKDF2-HMAC-SHA1 built on raw SHA-1 compressions, and provides
 * WinZipAesStream, which XORs data with an AES counter-mode key stream and feeds an HMAC-SHA1.
 * DeriveWinZipAesKeys comes first, and its keys set up the stream. Encrypt or Decrypt then go over
 * an entry's data in order, and Code ends the stream. Without OpenSSL, every call reports that AES
 * is unavailable.
 */
#include "archive/winzip_aes.h"

#include <algorithm>
#include <cstring>

#ifdef NORVANE_HAVE_OPENSSL
// SHA1_Transform: one compression of a block, the step PBKDF2 repeats.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#endif

namespace archive {

namespace {

constexpr int kIterations = 1000;
constexpr std::size_t kBlock = 16;
// Key stream made ahead in one call: the cipher runs its blocks side by side.
constexpr std::size_t kKeyStreamBlocks = 1024;

// Gives key bytes 16, 24 or 32 for strengths 1, 2 and 3, as 8 + 8 × strength; any other strength
// gives 0, which DeriveWinZipAesKeys reports as unknown.
std::size_t KeySize(int strength) { return strength >= 1 && strength <= 3 ? 8 + 8 * static_cast<std::size_t>(strength) : 0; }

#ifdef NORVANE_HAVE_OPENSSL
// Puts the oldest queued OpenSSL error, if there is one, after what, then clears the queue so that
// a later message shows no older error.
std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return code != 0 ? std::string(what) + ": " + text : std::string(what);
}
#endif

#ifdef NORVANE_HAVE_OPENSSL
constexpr std::size_t kShaBlock = 64;
constexpr std::size_t kShaSize = 20;

void PutBig32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Writes the state's five words as 20 big-endian bytes; after the compression of a block that
// already carries SHA-1's padding, this is the hash.
void PutState(unsigned char* p, const SHA_CTX& c) {
    const std::uint32_t h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
    for (std::size_t i = 0; i < 5; ++i)
        PutBig32(p + 4 * i, h[i]);
}

// PBKDF2-HMAC-SHA1 (RFC 8018) with the key's inner and outer pads hashed
// once, so that each of an iteration's two hashes is one compression of a
// block prepared ahead: half the cost of the general HMAC per iteration,
// which is most of an encrypted archive's time on small files. The output's
// blocks are independent chains, run in lock-step so that the processor
// overlaps their compressions.
constexpr std::size_t kMaxPbkdf2Blocks = 4; // 2 x 32 key bytes and the verifier
bool Pbkdf2HmacSha1(const std::string& password, const unsigned char* salt, std::size_t saltSize, int iterations,
                    unsigned char* out, std::size_t outSize) {
    // Counts output blocks of 20 bytes, rounded up: AES-256 needs 2 × 32 + 2 = 66 bytes, which is
    // 4 blocks, the most this routine allows.
    const std::size_t blocks = (outSize + kShaSize - 1) / kShaSize;
    if (blocks > kMaxPbkdf2Blocks)
        return false;
    unsigned char key[kShaBlock] = {};
    // As HMAC requires, a password longer than the 64-byte block is replaced by its SHA-1 hash,
    // and a shorter one is padded with zeros.
    if (password.size() > kShaBlock)
        SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
    else
        std::memcpy(key, password.data(), password.size());
    unsigned char pad[kShaBlock];
    SHA_CTX inner, outer;
    for (std::size_t i = 0; i < kShaBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    // inner and outer hold the state after the ipad and opad blocks, and every later hash starts
    // from a copy of one of them.
    if (SHA1_Init(&inner) != 1 || SHA1_Update(&inner, pad, kShaBlock) != 1)
        return false;
    for (std::size_t i = 0; i < kShaBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    if (SHA1_Init(&outer) != 1 || SHA1_Update(&outer, pad, kShaBlock) != 1)
        return false;
    unsigned char u[kMaxPbkdf2Blocks][kShaSize], t[kMaxPbkdf2Blocks][kShaSize];
    // Each chain's 20-byte message after a pad block, padded as SHA-1 pads it: 84 bytes in all.
    unsigned char message[kMaxPbkdf2Blocks][kShaBlock] = {};
    // The first iteration of each chain is U1 = HMAC(password, salt || block number), with the
    // number big-endian from 1; it goes through the general SHA-1 calls because the salt's length
    // varies.
    for (std::size_t b = 0; b < blocks; ++b) {
        unsigned char count[4];
        PutBig32(count, static_cast<std::uint32_t>(b + 1));
        SHA_CTX c = inner;
        if (SHA1_Update(&c, salt, saltSize) != 1 || SHA1_Update(&c, count, 4) != 1 || SHA1_Final(u[b], &c) != 1)
            return false;
        c = outer;
        if (SHA1_Update(&c, u[b], kShaSize) != 1 || SHA1_Final(u[b], &c) != 1)
            return false;
        std::memcpy(t[b], u[b], kShaSize);
        // Fixed SHA-1 padding after the 20-byte message: 0x80, zeros, then the bit length of pad
        // block plus message, (64 + 20) × 8 = 672, as 0x02 0xA0 in the last two bytes. Each
        // iteration overwrites only bytes 0 to 19, so this padding stays in place.
        message[b][kShaSize] = 0x80;
        message[b][kShaBlock - 2] = static_cast<unsigned char>(((kShaBlock + kShaSize) * 8) >> 8);
        message[b][kShaBlock - 1] = static_cast<unsigned char>((kShaBlock + kShaSize) * 8);
    }
    SHA_CTX c[kMaxPbkdf2Blocks];
    // Each further iteration hashes every chain's U with one inner and one outer SHA1_Transform
    // and XORs the result into its T. Each stage goes over all chains before the next stage
    // begins, so that their compressions can overlap.
    for (int i = 1; i < iterations; ++i) {
        for (std::size_t b = 0; b < blocks; ++b) {
            // The previous U replaces the first 20 bytes, and the padding set above stays.
            std::memcpy(message[b], u[b], kShaSize);
            c[b] = inner;
            SHA1_Transform(&c[b], message[b]);
        }
        for (std::size_t b = 0; b < blocks; ++b) {
            // The 20-byte inner hash becomes the message of the outer hash, in the same padded
            // block.
            PutState(message[b], c[b]);
            c[b] = outer;
            SHA1_Transform(&c[b], message[b]);
        }
        for (std::size_t b = 0; b < blocks; ++b) {
            PutState(u[b], c[b]);
            for (std::size_t k = 0; k < kShaSize; ++k)
                t[b][k] ^= u[b][k];
        }
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        // The last block gives only what outSize still needs, so 66 bytes are taken as 20, 20, 20
        // and 6.
        const std::size_t n = std::min(outSize, kShaSize);
        std::memcpy(out, t[b], n);
        out += n;
        outSize -= n;
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    return true;
}
#endif

} // namespace

std::size_t WinZipAesSaltSize(int strength) { return KeySize(strength) / 2; }

std::string WinZipAesExtra(const WinZipAesField& field) {
    std::string out;
    const auto put16 = [&out](unsigned v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(kWinZipAesExtraId);
    put16(kWinZipAesExtraSize);
    put16(field.version);
    out += "AE";
    out.push_back(static_cast<char>(field.strength));
    put16(field.method);
    return out;
}

bool TakeWinZipAesExtra(const unsigned char* extra, std::size_t length, WinZipAesField& field) {
    const auto get16 = [](const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); };
    // Walks the extra block's fields, each a 2-byte id, a 2-byte data size and that many bytes,
    // until one carries the AES id; the walk ends when a field's 4-byte head no longer fits.
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::size_t size = get16(extra + at + 2);
        if (get16(extra + at) == kWinZipAesExtraId) {
            // The 7 data bytes read below must lie inside the block, even when the field's size
            // says more.
            if (size < kWinZipAesExtraSize || at + 4 + kWinZipAesExtraSize > length)
                return false;
            const unsigned char* p = extra + at + 4;
            field.version = get16(p);
            field.strength = p[4];
            field.method = get16(p + 5);
            // The data holds the version (2 bytes), "AE", the strength (1 byte) and the method (2
            // bytes). field is filled before the "AE" check, so it is written even when false is
            // returned.
            return p[2] == 'A' && p[3] == 'E';
        }
        at += 4 + size;
    }
    return false;
}

#ifdef NORVANE_HAVE_OPENSSL

bool WinZipAesAvailable() { return true; }

bool SecureRandomBytes(unsigned char* data, std::size_t size, std::string& error) {
    if (RAND_bytes(data, static_cast<int>(size)) == 1)
        return true;
    error = OpenSslError("no random bytes for the encryption");
    return false;
}

WinZipAesKeys DeriveWinZipAesKeys(const std::string& password, const unsigned char* salt, int strength) {
    WinZipAesKeys keys;
    keys.strength = strength;
    const std::size_t keySize = KeySize(strength);
    if (keySize == 0) {
        keys.error = "unknown AES strength " + std::to_string(strength);
        return keys;
    }
    // Sized for the largest strength: two 32-byte keys and the verifier.
    unsigned char derived[2 * 32 + kWinZipAesVerifierSize];
    const std::size_t length = 2 * keySize + kWinZipAesVerifierSize;
    if (!Pbkdf2HmacSha1(password, salt, WinZipAesSaltSize(strength), kIterations, derived, length)) {
        keys.error = OpenSslError("the encryption keys could not be derived");
        return keys;
    }
    // The derived bytes split in order into cipher key, MAC key and the 2-byte verifier; for
    // strength 1 these are bytes 0–15, 16–31 and 32–33.
    std::memcpy(keys.cipherKey.data(), derived, keySize);
    std::memcpy(keys.macKey.data(), derived + keySize, keySize);
    std::memcpy(keys.verifier.data(), derived + 2 * keySize, kWinZipAesVerifierSize);
    return keys;
}

struct WinZipAesStream::State {
    EVP_CIPHER_CTX* cipher = nullptr;
    EVP_MAC* macAlgorithm = nullptr;
    EVP_MAC_CTX* mac = nullptr;
    std::uint64_t counter = 0;
    // counters holds the plain counter blocks, and keyStream holds their encryption.
    std::vector<unsigned char> counters = std::vector<unsigned char>(kKeyStreamBlocks * kBlock);
    std::vector<unsigned char> keyStream = std::vector<unsigned char>(kKeyStreamBlocks * kBlock);
    std::size_t used = 0; // of keyStream; all used at the start

    // used starts at the full size, so the first Crypt refills before it uses any byte.
    State() : used(kKeyStreamBlocks * kBlock) {}
    ~State() {
        EVP_MAC_CTX_free(mac);
        EVP_MAC_free(macAlgorithm);
        EVP_CIPHER_CTX_free(cipher);
    }

    // Encrypts 1024 counter blocks, 16 KiB of key stream, in one call. counter goes on from where
    // the last refill stopped, so no counter value repeats within a stream.
    bool Refill() {
        // Counter blocks 1, 2, 3, ...: 8 bytes little-endian, then zeros.
        for (std::size_t i = 0; i < kKeyStreamBlocks; ++i) {
            std::uint64_t value = ++counter;
            unsigned char* block = counters.data() + i * kBlock;
            for (std::size_t b = 0; b < 8; ++b, value >>= 8)
                block[b] = static_cast<unsigned char>(value);
        }
        int produced = 0;
        if (EVP_EncryptUpdate(cipher, keyStream.data(), &produced, counters.data(),
                              static_cast<int>(counters.size())) != 1 ||
            static_cast<std::size_t>(produced) != keyStream.size())
            return false;
        used = 0;
        return true;
    }
};

WinZipAesStream::WinZipAesStream(const WinZipAesKeys& keys) : fState(std::make_unique<State>()) {
    const EVP_CIPHER* cipher = nullptr;
    switch (keys.strength) {
    // ECB over the counter blocks that Refill builds gives counter mode, with the counter's byte
    // order set by this code.
    case 1: cipher = EVP_aes_128_ecb(); break;
    case 2: cipher = EVP_aes_192_ecb(); break;
    case 3: cipher = EVP_aes_256_ecb(); break;
    default: fError = "unknown AES strength " + std::to_string(keys.strength); return;
    }
    if (!keys.error.empty()) {
        fError = keys.error;
        return;
    }
    State& s = *fState;
    s.cipher = EVP_CIPHER_CTX_new();
    // With padding off, ECB returns exactly as many bytes as it was given, which Refill checks.
    if (!s.cipher || EVP_EncryptInit_ex(s.cipher, cipher, nullptr, keys.cipherKey.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(s.cipher, 0) != 1) {
        fError = OpenSslError("the AES cipher could not be set up");
        return;
    }
    // A writable buffer, because OSSL_PARAM_construct_utf8_string takes a char pointer.
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    s.macAlgorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    s.mac = s.macAlgorithm ? EVP_MAC_CTX_new(s.macAlgorithm) : nullptr;
    // The MAC key is as long as the cipher key: 16, 24 or 32 bytes.
    if (!s.mac || EVP_MAC_init(s.mac, keys.macKey.data(), KeySize(keys.strength), params) != 1)
        fError = OpenSslError("the authentication code could not be set up");
}

WinZipAesStream::~WinZipAesStream() = default;

void WinZipAesStream::Crypt(unsigned char* data, std::size_t size) {
    State& s = *fState;
    while (size > 0) {
        // Refills only when every key-stream byte is spent, so pieces of any size share one
        // continuous key stream.
        if (s.used == s.keyStream.size() && !s.Refill()) {
            fError = OpenSslError("AES encryption failed");
            return;
        }
        const std::size_t n = std::min(size, s.keyStream.size() - s.used);
        const unsigned char* key = s.keyStream.data() + s.used;
        std::size_t i = 0;
        // Works eight bytes at a time through memcpy, which needs no alignment, then byte by byte
        // for the rest.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, data + i, 8);
            std::memcpy(&b, key + i, 8);
            a ^= b;
            std::memcpy(data + i, &a, 8);
        }
        for (; i < n; ++i)
            data[i] ^= key[i];
        s.used += n;
        data += n;
        size -= n;
    }
}

void WinZipAesStream::Encrypt(unsigned char* data, std::size_t size) {
    // After an error, data passes through unchanged, and Code gives all zeros.
    if (!fError.empty())
        return;
    // Encrypts before the MAC update, while Decrypt updates the MAC first, so in both directions
    // the code covers the encrypted bytes.
    Crypt(data, size);
    if (EVP_MAC_update(fState->mac, data, size) != 1)
        fError = OpenSslError("the authentication code could not be computed");
}

void WinZipAesStream::Decrypt(unsigned char* data, std::size_t size) {
    if (!fError.empty())
        return;
    if (EVP_MAC_update(fState->mac, data, size) != 1) {
        fError = OpenSslError("the authentication code could not be computed");
        return;
    }
    Crypt(data, size);
}

std::array<unsigned char, kWinZipAesCodeSize> WinZipAesStream::Code() {
    std::array<unsigned char, kWinZipAesCodeSize> code{};
    unsigned char full[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    if (!fError.empty())
        return code;
    // HMAC-SHA1 gives 20 bytes, and only the first 10 are kept.
    if (EVP_MAC_final(fState->mac, full, &length, sizeof full) != 1 || length < code.size()) {
        fError = OpenSslError("the authentication code could not be computed");
        return code;
    }
    std::memcpy(code.data(), full, code.size());
    return code;
}

#else // no OpenSSL in this build

namespace {
constexpr const char* kUnavailable = "AES encryption is not available in this build";
}

bool WinZipAesAvailable() { return false; }

bool SecureRandomBytes(unsigned char*, std::size_t, std::string& error) {
    error = kUnavailable;
    return false;
}

WinZipAesKeys DeriveWinZipAesKeys(const std::string&, const unsigned char*, int strength) {
    WinZipAesKeys keys;
    keys.strength = strength;
    keys.error = kUnavailable;
    return keys;
}

struct WinZipAesStream::State {};

WinZipAesStream::WinZipAesStream(const WinZipAesKeys&) : fError(kUnavailable) {}
WinZipAesStream::~WinZipAesStream() = default;
void WinZipAesStream::Crypt(unsigned char*, std::size_t) {}
void WinZipAesStream::Encrypt(unsigned char*, std::size_t) {}
void WinZipAesStream::Decrypt(unsigned char*, std::size_t) {}
std::array<unsigned char, kWinZipAesCodeSize> WinZipAesStream::Code() { return {}; }

#endif

} // namespace archive
