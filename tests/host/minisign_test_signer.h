// Makes minisign keys and signatures with OpenSSL, for tests of what checks them.
#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>

#include "lib/minisign.h"

namespace pernoka::test {

// The key pair is made anew for each Signer, while key_id starts out the same in all of them. Two
// signers therefore differ in key but share an id until a test changes it.
struct Signer {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  Bytes key_id{1, 2, 3, 4, 5, 6, 7, 8};

  Signer() {
    EVP_PKEY *raw = nullptr;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &raw);
    EVP_PKEY_CTX_free(ctx);
    key.reset(raw);
  }

  // Ed25519 takes no separate digest, so the digest argument is null and the message goes through
  // in one EVP_DigestSign call. The result is 64 bytes.
  Bytes sign(const Bytes &msg) const {
    Bytes sig(64);
    std::size_t len = sig.size();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(ctx, sig.data(), &len, msg.data(), msg.size());
    EVP_MD_CTX_free(ctx);
    return sig;
  }

  std::string public_text() const {
    Bytes pk(32);
    std::size_t len = pk.size();
    EVP_PKEY_get_raw_public_key(key.get(), pk.data(), &len);
    // Two algorithm bytes, 8 id bytes and 32 key bytes make 42, which base64 turns into 56
    // characters without padding.
    Bytes raw{'E', 'd'};
    raw.insert(raw.end(), key_id.begin(), key_id.end());
    raw.insert(raw.end(), pk.begin(), pk.end());
    return "untrusted comment: minisign public key\n" + base64_encode(raw) + "\n";
  }

  // A signature file; "ED" signs the BLAKE2b-512 digest, "Ed" the file itself.
  std::string signature_text(const Bytes &file, bool prehash, const std::string &trusted) const {
    Bytes msg = file;
    if (prehash) {
      msg.assign(64, 0);
      unsigned int n = 0;
      EVP_Digest(file.data(), file.size(), msg.data(), &n, EVP_blake2b512(), nullptr);
    }
    Bytes sig = sign(msg);
    Bytes line{'E', static_cast<std::uint8_t>(prehash ? 'D' : 'd')};
    line.insert(line.end(), key_id.begin(), key_id.end());
    line.insert(line.end(), sig.begin(), sig.end());
    // The second signature covers the 64 raw bytes of the first and then the trusted comment
    // without its prefix, so changing either one breaks it.
    Bytes global = sig;
    global.insert(global.end(), trusted.begin(), trusted.end());
    return "untrusted comment: signature from a test key\n" + base64_encode(line) + "\ntrusted comment: " + trusted +
           "\n" + base64_encode(sign(global)) + "\n";
  }
};

} // namespace pernoka::test
