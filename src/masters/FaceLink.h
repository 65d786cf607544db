#pragma once
// What the account windows need of the cheque window, without knowing it:
// the cheque window installs the hook when it is created.

#include <functional>

namespace FaceLink {

// Rebuilds the cheque window's bank menu (the company's active accounts that
// have a design). The account list's "&Close" calls it.
void setBankMenuRefresher(std::function<void()> refresher);
void refreshBankMenu();

}  // namespace FaceLink
