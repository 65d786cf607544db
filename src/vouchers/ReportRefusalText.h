#pragma once
// Why a report template was refused, told in the interface language.

#include <QString>

#include "reportguard/reading/ReportReading.h"

namespace Reports {

// A text of the report messages (language file, section "modReport").
QString reportText(const char* key, const char* english);

// The sentence for a refusal (language file, section "modReport"); the
// engine's own text, where it has one, travels as its detail.
QString refusalText(const Refusal& refusal);

}  // namespace Reports
