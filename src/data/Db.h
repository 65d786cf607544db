#pragma once
// The data-access layer as callers use it: its statements (reads, writes;
// data/DbStatements.h) and its transactions (data/DbTransaction.h). The
// layer's own files include the one they need, so that neither includes the
// other both ways.

#include "data/DbStatements.h"
#include "data/DbTransaction.h"
