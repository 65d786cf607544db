/*
 * Holds the login window's queries. A company name is matched without regard to case, and the
 * lowest key wins among names that differ only by case. check walks the company's users of that
 * name in key order and returns the first whose password verifies. A plain-text stored password
 * that matches is replaced by its hash.
 */
#include "data/Login.h"

#include "data/Db.h"
#include "data/Password.h"

namespace Login {

QStringList activeCompanies(const QSqlDatabase& db)
{
    QStringList names;
    Db::Snapshot rs = Db::Snapshot::open(
        db, QStringLiteral("select displayname from tblCompMain where active = ?"), {QStringLiteral("1")});
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    return names;
}

int companyKey(const QSqlDatabase& db, const QString& name, QString* error)
{
    // Cleared first, so afterwards it holds only what Db::scalar sets.
    if (error)
        error->clear();
    return Db::scalar(db,
                      QStringLiteral("select compAutokey from tblCompMain where %1 order by compAutokey")
                          .arg(Db::ciEquals(QStringLiteral("displayname"))),
                      {name}, 0, error)
        .toInt();
}

bool isAdmin(const QString& userType) { return userType == QLatin1String("Admin"); }

std::optional<User> check(const QSqlDatabase& db, int compKey, const QString& userName,
                          const QString& password)
{
    Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("select UserAutokey, username1, password1, usertype from tblLogin "
                       "where %1 and compAutokey = ? order by UserAutokey")
            .arg(Db::ciEquals(QStringLiteral("username1"))),
        {userName, compKey});
    // Every refused attempt costs at least one Argon2id check, so the reply
    // time does not tell whether the name exists (or holds an older plain
    // password).
    bool hashChecked = false;
    // The first row whose password verifies wins. Of two users named alike but for case, with the
    // same password, the lower UserAutokey logs in.
    for (; !rs.eof(); rs.moveNext()) {
        const QString stored = rs.text(2);
        hashChecked = hashChecked || Password::isHash(stored);
        if (!Password::verify(password, stored))
            continue;
        User u{rs.value(0).toInt(), rs.text(1), rs.text(3)};
        // When hash returns empty the plain password stays and the login still succeeds. The
        // update's result is not checked, so its failure refuses nothing.
        if (!Password::isHash(stored)) {
            const QString hashed = Password::hash(password);
            if (!hashed.isEmpty())
                Db::update(db, QStringLiteral("tblLogin"), u.key, {{QStringLiteral("password1"), hashed}});
        }
        return u;
    }
    // Skipped when any stored hash was verified in the loop, since that already cost the Argon2id
    // check.
    if (!hashChecked)
        Password::verify(password, Password::dummyHash());
    return std::nullopt;
}

}  // namespace Login
