// Index from the names that issues use for the listing windows and their
// dialogs to the code. Each is a one-line forward.
#pragma once

namespace qv::listings {

}  // namespace qv::listings
