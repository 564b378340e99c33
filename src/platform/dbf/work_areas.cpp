/*
 * Keeps open work areas in a map keyed by slot number and tracks the current slot; an area is
 * closed as it leaves the map, whether it is replaced, closed alone or removed by closeAll.
 */
#include "platform/dbf/work_areas.h"

#include "platform/files/files.h"

namespace qv {

int WorkAreas::use(int number, std::unique_ptr<WorkArea> area) {
  if (!area) return 0;
  // Zero or a negative number takes the lowest free slot: with slots 1, 2 and 4 in use, that is 3.
  if (number <= 0) number = lowestFree();
  close(number);
  areas_[number] = std::move(area);
  current_ = number;
  return number;
}

WorkArea* WorkAreas::area(int number) const {
  auto found = areas_.find(number);
  return found == areas_.end() ? nullptr : found->second.get();
}

int WorkAreas::numberOf(std::string_view alias) const {
  // The map is ordered, so when two areas share an alias the lowest slot is the one returned.
  for (const auto& [number, area] : areas_)
    if (equalsIgnoreCase(area->alias(), alias)) return number;
  return 0;
}

WorkArea* WorkAreas::area(std::string_view alias) const { return area(numberOf(alias)); }

int WorkAreas::lowestFree() const {
  int number = 1;
  while (areas_.count(number)) ++number;
  return number;
}

void WorkAreas::close(int number) {
  auto found = areas_.find(number);
  if (found == areas_.end()) return;
  found->second->close();
  areas_.erase(found);
}

void WorkAreas::closeAll() {
  for (auto& [number, area] : areas_) area->close();
  areas_.clear();
}

WorkAreas& workAreas() {
  static WorkAreas areas;
  return areas;
}

}  // namespace qv
