// The five standard fonts as Qt fonts.
#pragma once

#include <QFont>

namespace qv::kit {

// Font n (1 to 5) of the standard dialog sizing: "Courier New" (Liberation
// Mono through fontconfig), with a fixed-pitch fallback.
QFont standardQFont(int n);

}  // namespace qv::kit
