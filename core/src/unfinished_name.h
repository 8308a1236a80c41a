#pragma once

#include <string>

namespace vorn::detail {

// Keeps the name that an unfinished download holds in its folder for the moment where
// RemoveUnfinishedDownload finds it. `folder` must stay open until the name is forgotten.
// One name at a time: a second one is not kept until the first is forgotten.
void RememberUnfinishedName(int folder, const std::string& name) noexcept;
void ForgetUnfinishedName() noexcept;

}  // namespace vorn::detail
