#pragma once
// A message and its detail carried as one error text: the data layer hands
// a failure on this way, and the message box shows the two apart.

#include <QString>

namespace Db {

// A message and its detail as one error text, as the layer hands errors on;
// a caller may put lines of its own before it. splitDetail takes the two
// apart again: what the user reads, and the detail ("" when none).
QString withDetail(const QString& message, const QString& detail);
struct Told {
    QString text;
    QString detail;
};
Told splitDetail(const QString& errorText);

}  // namespace Db
