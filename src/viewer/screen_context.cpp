/*
 * Resolves a context's batch request and the table a screen's window holds while it is open.
 */
#include "viewer/screen_context.h"

#include <memory>

namespace qv {

const ParseRequest& ScreenContext::batchRequest() const {
  static const ParseRequest kNoRequest;
  return request ? *request : kNoRequest;
}

SharedSegmentTable sharedTableOf(const ScreenContext& context) {
  if (context.sharedTable) return context.sharedTable;
  // Without a shared table the rows are copied once here; with neither table the result is null.
  return context.table ? std::make_shared<const SegmentTable>(*context.table) : nullptr;
}

}  // namespace qv
