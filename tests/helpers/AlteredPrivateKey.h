#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/x509.h>

// The private key (Base64 of PKCS#8, as the key tool prints it) made again with one of its
// numbers off by one, everything else as it was. With d or a CRT value (dp, dq, qInv) altered
// the modulus and public exponent are unchanged, so the key still names the same public key,
// yet its private half no longer belongs to it.
inline QString withPrivateValueAltered(const QString& privateKey, const char* name)
{
    const QByteArray der = QByteArray::fromBase64(privateKey.toLatin1());
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &cursor, long(der.size()));
    OSSL_PARAM* parts = nullptr;
    BIGNUM* value = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* altered = nullptr;
    OSSL_PARAM* part = nullptr;
    if (!key || EVP_PKEY_todata(key, EVP_PKEY_KEYPAIR, &parts) != 1 ||
        !(part = OSSL_PARAM_locate(parts, name)) || OSSL_PARAM_get_BN(part, &value) != 1 ||
        BN_sub_word(value, 1) != 1 || OSSL_PARAM_set_BN(part, value) != 1 || !context ||
        EVP_PKEY_fromdata_init(context) != 1 ||
        EVP_PKEY_fromdata(context, &altered, EVP_PKEY_KEYPAIR, parts) != 1)
        qFatal("cannot alter %s", name);
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(altered);
    unsigned char* out = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &out);
    const QString text = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(out), length > 0 ? length : 0).toBase64());
    OPENSSL_free(out);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(altered);
    EVP_PKEY_CTX_free(context);
    BN_free(value);
    OSSL_PARAM_free(parts);
    EVP_PKEY_free(key);
    return text;
}
