/*
 * Gives the raw browser's segment and element dialogs and its search and go-to prompts their issue
 * names, each forwarding its arguments unchanged.
 */
#include "viewer/screens/entry_points.h"

#include "viewer/screens/viewer_screens.h"

namespace qv {

void CTLD70201(const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
               const std::string& segmentText, ViewerOutputMode mode) {
  openSegmentDialog(table, flag, segmentId, segmentText, mode);
}
void CTLD70202(int n, const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
               const std::string& segmentText, ViewerOutputMode mode) {
  openElementDialog(n, table, flag, segmentId, segmentText, mode);
}

std::string CTL702SEEK(const std::string& previous) { return askSearchText(previous); }
// Returns the entered number, or 0 when the field does not parse; the raw browser's Go To adds 2
// to it.
long CTL702GOTO(long number) { return askSegmentNumber(number); }

}  // namespace qv
