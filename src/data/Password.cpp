/*
 * Hashes and checks users' passwords with libsodium. hash() makes an Argon2id string at the
 * interactive limits; verify() checks a plain text against such a string or against an older plain
 * stored value; dummyHash() is the hash of random bytes, made once. ready() starts the library
 * once, and each entry returns empty or false when that fails.
 */
#include "data/Password.h"

#include <sodium.h>

namespace Password {
namespace {
bool ready()
{
    // The static local runs sodium_init() on the first call only and keeps its result for every
    // later call.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> f;
    return f;
}
}  // namespace

void setVerifyObserver(std::function<void(const QString& stored)> f) { observer() = std::move(f); }

const QString& dummyHash()
{
    static const QString h = [] {
        if (!ready())
            return QString();
        unsigned char random[32];
        randombytes_buf(random, sizeof random);
        // 32 random bytes become 64 hex characters, hashed like any typed password; empty when the
        // library failed to start.
        return hash(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex()));
    }();
    return h;
}

QString hash(const QString& plain)
{
    if (!ready())
        return QString();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // A nonzero return gives an empty string, the same as when the library did not start.
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verify(const QString& plain, const QString& stored)
{
    // The observer is called before the readiness check, so it sees every call, even one that then
    // fails.
    if (observer())
        observer()(stored);
    if (!ready())
        return false;
    const QByteArray p = plain.toUtf8();
    // Only the "$argon2id$" prefix is checked.
    if (isHash(stored)) {
        const QByteArray s = stored.toLatin1();
        return crypto_pwhash_str_verify(s.constData(), p.constData(), quint64(p.size())) == 0;
    }
    // Compare fixed-size digests so neither content nor length leaks timing.
    const QByteArray s = stored.toUtf8();
    unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(p.constData()), size_t(p.size()),
                       nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(s.constData()), size_t(s.size()),
                       nullptr, 0);
    return sodium_memcmp(a, b, sizeof a) == 0;
}
}  // namespace Password
