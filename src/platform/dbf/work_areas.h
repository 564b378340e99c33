// The numbered work areas through which callers reach their open tables:
// "open in work area 1", "select the area of alias X", "close all".
// Areas hold any WorkArea (DBF tables, SQL query results). One thread.
#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "platform/dbf/work_area.h"

namespace qv {

class WorkAreas {
 public:
  // Puts an open area into slot number (closing what was there) and makes
  // that slot current. Number 0 takes the lowest free slot. Returns the
  // slot number, 0 when area is null.
  int use(int number, std::unique_ptr<WorkArea> area);

  WorkArea* area(int number) const;
  WorkArea* area(std::string_view alias) const;  // ignoring ASCII case
  int numberOf(std::string_view alias) const;     // 0 when none

  // The current slot (1 at start); current() is null when it is empty.
  void select(int number) { current_ = number > 0 ? number : lowestFree(); }
  int selected() const { return current_; }
  WorkArea* current() const { return area(current_); }
  int lowestFree() const;

  void close(int number);
  void closeAll();
  int openCount() const { return int(areas_.size()); }

  ~WorkAreas() { closeAll(); }

 private:
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  int current_ = 1;
};

// The program's one set of work areas.
WorkAreas& workAreas();

}  // namespace qv
