#pragma once

#include <QByteArray>

#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// The pool's RSA, both ways: its key tool seals the password with the private key (Java's
// Cipher "RSA", PKCS#1 v1.5 block type 1), and the pool opens it with the public key.

// Without a digest, OpenSSL's RSA signing pads the bytes as they are with block type 1 and
// applies the private key: what Java's cipher does in ENCRYPT_MODE with a private key.
std::optional<QByteArray> sealWithPrivateKey(EVP_PKEY* key, const QByteArray& plain);

// Opening such a block is signature recovery in OpenSSL's terms: its decrypt call takes no
// block type 1 with a public key.
std::optional<QByteArray> openWithPublicKey(EVP_PKEY* key, const QByteArray& cipher);
