// Points the code-list folder at the shared published lists or at nothing.
#pragma once

#include <filesystem>

#include "codelists/code_text_files.h"
#include "test_support.h"

namespace qvtest {

inline std::filesystem::path sharedCodeLists() { return sharedDir() / "codelists"; }

// True when the shared lists are there; the folder is then set to them.
inline bool useSharedCodeLists() {
  if (!std::filesystem::is_regular_file(sharedCodeLists() / "carc.csv")) return false;
  qv::setCodeListFolder(sharedCodeLists());
  return true;
}

inline void useNoCodeLists() { qv::setCodeListFolder(fixture("codelists/no-such-folder")); }

}  // namespace qvtest

#define QV_REQUIRE_SHARED_CODE_LISTS()                                              \
  do {                                                                              \
    if (!qvtest::useSharedCodeLists()) GTEST_SKIP() << "no shared code-list folder"; \
  } while (0)
