#pragma once
// Users' passwords: stored as Argon2id strings. A stored value that is not
// such a string is a plain password from older data.

#include <QString>

namespace Password {
QString hash(const QString& plain);
bool isHash(const QString& stored);
// Verifies in constant time against either form.
bool verify(const QString& plain, const QString& stored);
}
