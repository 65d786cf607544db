#pragma once
// Calls through the hooks a window installs for others (FaceLink, ShellLink,
// PrintFace): a hook not installed yet does nothing and gives an empty value.

#include <utility>

namespace Hook {

template <class Fn, class... Args>
auto run(const Fn& fn, Args&&... args)
{
    using Result = decltype(fn(std::forward<Args>(args)...));
    return fn ? fn(std::forward<Args>(args)...) : Result();
}

}  // namespace Hook
