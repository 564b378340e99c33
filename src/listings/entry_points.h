// Index from the names that issues and older callers use for the listing
// screens' core (rows, summaries, detail texts, reports) to the code. Each
// is a one-line forward; the code outside this file calls the readable names.
#pragma once

namespace qv::listings {

}  // namespace qv::listings
