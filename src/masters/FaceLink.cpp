/*
 * Keeps one replaceable hook in a function-local static; refreshBankMenu calls it only when one
 * has been installed.
 */
#include "masters/FaceLink.h"

namespace FaceLink {
namespace {
std::function<void()>& refresher()
{
    static std::function<void()> r;
    return r;
}
}  // namespace

void setBankMenuRefresher(std::function<void()> r) { refresher() = std::move(r); }

void refreshBankMenu()
{
    if (refresher())
        refresher()();
}

}  // namespace FaceLink
