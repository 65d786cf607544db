#pragma once
// The limits of a cheque design, in twips: what design mode lets a user make,
// and what a design file must keep to. Shared by design mode, the import of
// design files and the copies of designs (upgrade, template library), so all
// accept the same designs.

#include <QVariant>

#include "data/SchemaCatalogue.h"

namespace DesignLimits {

// The smallest cheque window.
inline constexpr double kMinFaceWidth = 3000;
inline constexpr double kMinFaceHeight = 1800;
// The smallest field a resize may leave.
inline constexpr int kMinFieldTwips = 150;
// A sane page: no cheque, field or place reaches beyond 22 inches (wider than
// any cheque paper). Places may lie off the face by as much (a field moved
// by the arrow keys has no bound).
inline constexpr double kMaxPageTwips = 22 * 1440;
// The font sizes the size picker offers.
inline constexpr int kMinFontSize = 6;
inline constexpr int kMaxFontSize = 24;
// The start cheque number has six digits.
inline constexpr int kMaxStartNumber = 999999;

// True when the value of a design column (tblBankDetails, tblPBankDet) lies
// in the range design mode keeps to: an empty number leaves the face's own
// value and passes, texts pass.
bool fits(const QVariant& value, const Schema::Column& column);

}  // namespace DesignLimits
