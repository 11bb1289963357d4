/*
 * Implements the traditional PKWARE stream cipher. Its state is three 32-bit keys that advance
 * with every plain byte, using zlib's CRC-32 table. The constructor feeds in the password bytes.
 * MakeHeader encrypts the 12-byte header, which advances the keys, so the header must be produced
 * before the data is encrypted, and a reader must decrypt those 12 bytes first.
 */
#include "archive/pkware_cipher.h"

#include <random>
#include <zlib.h>

namespace archive {

namespace {

const z_crc_t* CrcTable() {
    // The table pointer is fetched once; after that each step is a plain array lookup.
    static const z_crc_t* table = get_crc_table();
    return table;
}

// One table-driven CRC-32 step over a single byte.
inline std::uint32_t CrcStep(std::uint32_t crc, unsigned char b) {
    return static_cast<std::uint32_t>(CrcTable()[(crc ^ b) & 0xFF]) ^ (crc >> 8);
}

} // namespace

PkwareCipher::PkwareCipher(const std::string& password) {
    for (const char c : password)
        UpdateKeys(static_cast<unsigned char>(c));
}

void PkwareCipher::UpdateKeys(unsigned char plain) {
    fKey0 = CrcStep(fKey0, plain);
    // key1 takes in the low byte of the key0 just updated, and key2 takes in the top byte of the
    // new key1.
    fKey1 = (fKey1 + (fKey0 & 0xFFu)) * 134775813u + 1u;
    fKey2 = CrcStep(fKey2, static_cast<unsigned char>(fKey1 >> 24));
}

std::array<unsigned char, PkwareCipher::kHeaderSize> PkwareCipher::MakeHeader(unsigned char checkByte) {
    std::array<unsigned char, kHeaderSize> header{};
    std::random_device random;
    // The loop fills all 12 bytes two at a time, using six draws; byte 11 is then replaced by the
    // check byte.
    for (std::size_t i = 0; i + 1 < kHeaderSize; i += 2) {
        const unsigned value = random();
        header[i] = static_cast<unsigned char>(value);
        header[i + 1] = static_cast<unsigned char>(value >> 8);
    }
    header[kHeaderSize - 1] = checkByte;
    // The keys leave this call advanced past the header, ready for the data that follows.
    Encrypt(header.data(), header.size());
    return header;
}

void PkwareCipher::Encrypt(unsigned char* data, std::size_t size) { Crypt<false>(data, size); }

void PkwareCipher::Decrypt(unsigned char* data, std::size_t size) { Crypt<true>(data, size); }

// The keys always follow the plain byte: taken before the data is changed
// when encrypting, after when decrypting.
template <bool Decrypting>
void PkwareCipher::Crypt(unsigned char* data, std::size_t size) {
    // Working on local copies keeps the loop on registers; the results are stored back after the
    // loop.
    std::uint32_t k0 = fKey0, k1 = fKey1, k2 = fKey2;
    const z_crc_t* table = CrcTable();
    for (std::size_t i = 0; i < size; ++i) {
        // The output mask is derived from the low 16 bits of key2.
        const std::uint32_t temp = (k2 | 2u) & 0xFFFFu;
        const unsigned char mask = static_cast<unsigned char>((temp * (temp ^ 1u)) >> 8);
        const unsigned char plain = Decrypting ? static_cast<unsigned char>(data[i] ^ mask) : data[i];
        data[i] = static_cast<unsigned char>(data[i] ^ mask);
        // This is the same update as UpdateKeys, inlined with the cached table.
        k0 = static_cast<std::uint32_t>(table[(k0 ^ plain) & 0xFF]) ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFFu)) * 134775813u + 1u;
        k2 = static_cast<std::uint32_t>(table[(k2 ^ (k1 >> 24)) & 0xFF]) ^ (k2 >> 8);
    }
    fKey0 = k0;
    fKey1 = k1;
    fKey2 = k2;
}

} // namespace archive
