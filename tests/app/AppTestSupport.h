#pragma once
// What the window tests of the start-up share: a fresh program folder and
// embedded database, a keyring in memory (or none), the program's end
// recorded instead of done, and language files of the test's own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "MemoryKeyring.h"
#include "TestSupport.h"
#include "app/Keyring.h"

namespace AppTest {

using MemoryKeyring = TestSupport::MemoryKeyring;

// A desktop without a keyring.
class NoKeyring : public Keyring::Backend {
public:
    bool read(const QString&, QString*) override { return false; }
    bool write(const QString&, const QString&) override { return false; }
    void remove(const QString&) override {}
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the program's LNG folder by these files (name, bytes).
    void useLangFiles(const QList<QPair<QString, QByteArray>>& files);
    // Adds a company and returns its key.
    int addCompany(const QString& name, bool active = true);
    // Adds a user of a company with a hashed password.
    int addUser(int compKey, const QString& name, const QString& password, const QString& type);

    std::unique_ptr<TestSupport::TempHome> home;
    QHash<QString, QString> keyring;
    int ended = 0;
};

// Waits, running events, until cond holds; false when it never does.
bool waitFor(const std::function<bool()>& cond, int ms = 10000);

}  // namespace AppTest
