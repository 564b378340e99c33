/*
 * Gives the named entry points their bodies: each passes its arguments unchanged to the
 * main-action function and returns that function's result.
 */
#include "app/entry_points.h"

#include "app/main_actions.h"

namespace qv {

std::string CTLD61200C(const std::string& productCode, const std::string& fileName,
                       const std::string& workingFolder, const std::string& startFolder) {
  return pickAndViewX12File(productCode, fileName, workingFolder, startFolder);
}
void CTLD61200G(const std::string& productCode, const std::string& workingFolder, const std::string& startFolder,
                int key, const std::string& section) {
  openRecentDropDownItem(productCode, workingFolder, startFolder, key, section);
}

}  // namespace qv
