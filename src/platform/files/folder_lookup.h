// Look-ups of several names in one folder, ignoring case.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// findIgnoringCase for several names in one folder: the folder is listed
// at most once (at the first name missing as spelled), so a look-up of a
// few files that are mostly absent costs one listing, not one each. The
// listing is the folder as it was then; an exact name is always checked
// anew.
class FolderLookup {
 public:
  explicit FolderLookup(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path find(const std::string& name);
  const std::filesystem::path& folder() const { return dir_; }

 private:
  std::filesystem::path dir_;
  bool listed_ = false;
  std::vector<std::string> names_;  // the folder's entries, in name order
};

}  // namespace qv
