#pragma once
// The shell's share of the opener table (kit/OpenerTable.h): it registers
// every window's opener.

#include "kit/OpenerTable.h"

namespace Openers {

// Registers the opener of every window that exists in this build.
void registerAll();

}  // namespace Openers
