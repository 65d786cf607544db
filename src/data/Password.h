#pragma once
// Users' passwords: stored as Argon2id strings. A stored value that is not
// such a string is a plain password from older data.

#include <QString>
#include <functional>

namespace Password {
QString hash(const QString& plain);
bool isHash(const QString& stored);
// Verifies in constant time against either form.
bool verify(const QString& plain, const QString& stored);

// An Argon2id string of a random password, made once with the parameters of
// hash(): checking against it costs what checking a stored hash costs.
const QString& dummyHash();

// Test seam: called with the stored value of every verification.
void setVerifyObserver(std::function<void(const QString& stored)> observer);
}
