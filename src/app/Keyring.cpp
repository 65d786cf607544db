#include "app/Keyring.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace Keyring {
namespace {

const QString kService = QStringLiteral("Quillet");

// Runs a keychain job to its end; done sees the finished job. The job deletes
// itself; a keyring that does not answer within the wait counts as none (the
// connection dies with the loop, so a late answer is dropped).
bool run(QKeychain::Job* job, const std::function<void(QKeychain::Job*)>& done = {})
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a plain file in place of the keyring
    bool finished = false, ok = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        ok = j->error() == QKeychain::NoError;
        if (ok && done)
            done(j);
        loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ok;
}

class DesktopKeyring : public Backend {
public:
    bool read(const QString& key, QString* value) override
    {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(key);
        return run(job, [value](QKeychain::Job* j) {
            *value = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        });
    }
    bool write(const QString& key, const QString& value) override
    {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(key);
        job->setTextData(value);
        return run(job);
    }
    void remove(const QString& key) override
    {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(key);
        run(job);
    }
};

std::unique_ptr<Backend>& backend()
{
    static std::unique_ptr<Backend> b = std::make_unique<DesktopKeyring>();
    return b;
}

}  // namespace

void setBackend(std::unique_ptr<Backend> b)
{
    backend() = std::move(b);
}

QString read(const QString& key)
{
    QString value;
    if (!backend() || !backend()->read(key, &value))
        return QString();
    return value;
}

bool write(const QString& key, const QString& value)
{
    return backend() && backend()->write(key, value);
}

void remove(const QString& key)
{
    if (backend())
        backend()->remove(key);
}

}  // namespace Keyring
