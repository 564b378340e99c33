// The viewer screens' entry points under the names they carry in issues,
// each a one-line forward to the function that does the work.
#pragma once

#include <string>

#include "viewer/output_mode.h"
#include "x12/segment_table.h"

namespace qv {

// ---- The segment and element dialogs of the raw browser -------------------------

// CTLD70201: the segment dialog (openSegmentDialog).
void CTLD70201(const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
               const std::string& segmentText, ViewerOutputMode mode);
// CTLD70202: the element dialog (openElementDialog).
void CTLD70202(int n, const SharedSegmentTable& table, const std::string& flag, const std::string& segmentId,
               const std::string& segmentText, ViewerOutputMode mode);

// ---- The shared prompts ----------------------------------------------------------

// CTL702SEEK: the "Search" dialog (askSearchText).
std::string CTL702SEEK(const std::string& previous);
// CTL702GOTO: the "Go To Segement" dialog (askSegmentNumber).
long CTL702GOTO(long number);

}  // namespace qv
