// The viewer's screens as the core reaches them. The core (hub, selectors,
// browser logic) has no Qt; the screens fill these slots when the program
// starts (the app's registerScreens), and a slot that nobody filled answers
// "Not available in this build." (base/slot.h).
//
// The table also holds the listing screen of each transaction set: the hub
// hands a set whose id has a registered screen to it, every other set to
// the raw segment browser.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/parse_request.h"
#include "base/slot.h"
#include "viewer/output_mode.h"
#include "viewer/screen_context.h"
#include "x12/segment_table.h"

namespace qv {

struct SelectorContext;

struct ViewerDialogs {
  Slot<void(const std::string& flag, const std::filesystem::path& file, const SharedSegmentTable& table)>
      openRawBrowser;
  using Selector = Slot<std::optional<std::size_t>(const SelectorContext&, const SharedSegmentTable&,
                                                   const std::vector<std::string>& items)>;
  Selector chooseInterchange;
  Selector chooseSet;
  Slot<void()> showHubTestDialog;
  // The raw browser's "Print": the segment dump of the table on the printer.
  Slot<void(const std::string& flag, const std::filesystem::path& file, const SharedSegmentTable& table)>
      printSegmentDump;
  // The interchange selector's "Listing": the field selection over the
  // loaded file (the selector's context names the file and the mode).
  Slot<void(const SelectorContext&, const SharedSegmentTable&)> selectListingFields;
};

// The slots; a screen library fills the members it provides.
ViewerDialogs& viewerDialogs();
// Replaces every slot at once (an empty member leaves that dialog
// unavailable).
void registerViewerDialogs(ViewerDialogs dialogs);

// What a set's screen reads of the working folder once for a whole run of
// the hub: every pass over a file of many interchanges is handed the same
// keep, so the folder is not listed and its files are not read again for
// each part. Each screen keeps its reads under a name of its own (and of
// their type, so one name never answers another type). Used by one thread
// at a time (the hub's passes follow each other).
class RunKeep {
 public:
  template <class T, class Read>
  const T& get(const std::string& name, Read&& read) {
    const std::pair<std::string, std::type_index> key{name, std::type_index(typeid(T))};
    auto found = kept_.find(key);
    if (found == kept_.end())
      found = kept_.emplace(key, std::make_shared<T>(std::forward<Read>(read)())).first;
    return *static_cast<const T*>(found->second.get());
  }

 private:
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> kept_;
};

// What a set's listing screen is handed: the screen context of one set
// (its table, the file it came from, the hub's mode, and the run around it:
// the request of a batch run, none for the interactive callers, the working
// folder and the pass values the hub was given), and the run's keep.
struct SetScreenCall : ScreenContext {
  std::shared_ptr<RunKeep> runKeep{};  // null: the screen reads the folder itself
};

// A listing screen returns what a report mode asks for ("" when it opened
// a window). The call is the screen's own: a screen may keep its parts
// (the claim index of a large file) without copying them.
using SetScreen = Slot<std::string(SetScreenCall)>;

// Registers the screen for a set id ("835", "997", ...); an empty function
// removes it.
void registerSetScreen(std::string_view setId, SetScreen screen);
// The screen registered for the set id, or nullptr.
const SetScreen* setScreenFor(std::string_view setId);

}  // namespace qv
