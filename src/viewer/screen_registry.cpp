/*
 * Keeps the dialog slots and each set's listing screen in function-local statics, so both are
 * built on first use whatever the order of static initialisation. The core's dialog calls forward
 * through those slots.
 */
#include "viewer/screen_registry.h"

#include "base/named_registry.h"
#include "viewer/hub_dialogs.h"
#include "viewer/raw_browser.h"
#include "viewer/selectors.h"

namespace qv {

namespace {

ViewerDialogs& dialogTable() {
  static ViewerDialogs table;
  return table;
}

NamedRegistry<SetScreen>& setScreens() {
  static NamedRegistry<SetScreen> screens;
  return screens;
}

}  // namespace

// Replaces the whole table: a member left empty here is unavailable afterwards, even if an earlier
// registration filled it.
void registerViewerDialogs(ViewerDialogs dialogs) { dialogTable() = std::move(dialogs); }
ViewerDialogs& viewerDialogs() { return dialogTable(); }

void registerSetScreen(std::string_view setId, SetScreen screen) { setScreens().set(setId, std::move(screen)); }

const SetScreen* setScreenFor(std::string_view setId) { return setScreens().find(setId); }

// The core's calls to the dialogs go through the slots.

void openRawBrowserDialog(const std::string& flag, const std::filesystem::path& file, const SharedSegmentTable& table) {
  // Each forward reads the slot at call time, so it reaches whatever the latest registration
  // installed.
  viewerDialogs().openRawBrowser(flag, file, table);
}

std::optional<std::size_t> runInterchangeSelectorDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                                        const std::vector<std::string>& items) {
  return viewerDialogs().chooseInterchange(context, table, items);
}

std::optional<std::size_t> runSetSelectorDialog(const SelectorContext& context, const SharedSegmentTable& table,
                                                const std::vector<std::string>& items) {
  return viewerDialogs().chooseSet(context, table, items);
}

void showHubTestDialog() { viewerDialogs().showHubTestDialog(); }

}  // namespace qv
