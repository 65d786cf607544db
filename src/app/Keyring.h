#pragma once
// Secrets kept in the desktop's keyring (the remembered login password), and
// nowhere else: with no keyring, nothing is remembered.

#include <QString>
#include <memory>

namespace Keyring {

class Backend {
public:
    virtual ~Backend() = default;
    // False when the keyring cannot be reached or holds no such entry.
    virtual bool read(const QString& key, QString* value) = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// Replaces the desktop keyring (tests use one in memory, or none).
void setBackend(std::unique_ptr<Backend> backend);

// "" when there is no such entry or no keyring.
QString read(const QString& key);
bool write(const QString& key, const QString& value);
void remove(const QString& key);

}  // namespace Keyring
