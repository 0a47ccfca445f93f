// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/content_id.h"

#include <openssl/evp.h>

// Hashes in one call and writes each byte's high half first, so 0x3A becomes "3a" and the 32-byte
// digest 64 characters.
std::string ContentId(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned int i = 0; i < size; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 15];
    }
    return id;
}
