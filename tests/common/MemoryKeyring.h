#pragma once
// A keyring kept in memory, for tests of what is remembered there.

#include <QHash>
#include <QString>

#include "app/Keyring.h"

namespace TestSupport {

class MemoryKeyring : public Keyring::Backend {
public:
    QHash<QString, QString>* entries;
    explicit MemoryKeyring(QHash<QString, QString>* e) : entries(e) {}
    bool read(const QString& key, QString* value) override
    {
        if (!entries->contains(key))
            return false;
        *value = entries->value(key);
        return true;
    }
    bool write(const QString& key, const QString& value) override
    {
        entries->insert(key, value);
        return true;
    }
    void remove(const QString& key) override { entries->remove(key); }
};

}  // namespace TestSupport
