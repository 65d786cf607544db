#pragma once
// The question a window asks when a cheque not printed yet meets a number
// its account has recorded already (typed by the user, or taken by another
// desk meanwhile). Its buttons say what each does: record the cheque under
// the next free number (the default), under its own number too (a user may
// keep a taken number on purpose), or not at all. The face's Save and the
// cheque with voucher ask it alike.

#include <QtGlobal>

#include "data/NumberedCheque.h"

class QWidget;

namespace TakenNumber {

// The asker to hand to NumberedCheque (or a save built on its retry), its
// box shown over window. Cancel, or Escape, records nothing.
NumberedCheque::Ask asker(QWidget* window);

}  // namespace TakenNumber
