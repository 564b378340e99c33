// Every registry an export test fills, empty while the test starts (or
// filled with the desktop's screens) and emptied again when it ends. The
// test program starts with them empty; a test that registers the screens
// (or a recorder of its own) leaves them so, or a later test of the same
// process would wait in a modal dialog (the format chooser), call into a
// lambda whose captures are gone, or run an engine it expects absent.
#pragma once

#include "app/screens/register_screens.h"
#include "export/export_engine.h"
#include "export/writers/odbc_destination.h"
#include "export/field_selection.h"
#include "export/fields/map_generator.h"
#include "listings/common/report_formatter.h"

namespace qvtest {

class ExportRegistriesScope {
 public:
  enum class Start { Empty, WithScreens };
  explicit ExportRegistriesScope(Start start = Start::Empty) {
    empty();
    if (start == Start::WithScreens) qv::registerScreens();
  }
  ~ExportRegistriesScope() { empty(); }
  ExportRegistriesScope(const ExportRegistriesScope&) = delete;
  ExportRegistriesScope& operator=(const ExportRegistriesScope&) = delete;

 private:
  static void empty() {
    using namespace qv::exporting;
    qv::listings::registerFormatChooser({});
    registerFieldSelectionWindow({});
    registerExportEngine({});
    registerMapGenerator({});
    registerGeneratorDialogs({});
    registerOdbcDestinationDialog({});
    setExportWorkRunner(nullptr);
  }
};

}  // namespace qvtest
