// Start-up wiring: every screen and tool that a lower layer opens by name or
// by set id is registered here, once, before the first window opens.
#pragma once

namespace qv {

void registerScreens();

}  // namespace qv
