#include "export/screens/export_screens.h"

#include <memory>

#include "export/field_selection.h"
#include "export/map_generator.h"
#include "export/screens/field_selection_dialog.h"
#include "export/screens/generator_dialogs.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/ui.h"

namespace qv::exporting {
namespace {

// The desktop asks through these dialogs; tests and batch runs through
// their Ui.
bool onDesktop() { return dynamic_cast<kit::QtUi*>(&ui()) != nullptr; }

}  // namespace

FieldSelectionCall fieldSelectionCallOf(const listings::ClaimListCall& list) {
  FieldSelectionCall call;
  call.table = list.sharedTable ? list.sharedTable
                                : (list.table ? std::make_shared<const SegmentTable>(*list.table) : nullptr);
  call.claimStarts = list.claimStarts;
  call.file = list.file;
  call.fileFolder = list.startFolder;
  call.workingFolder = list.workingFolder;
  call.productCode = list.productCode;
  call.mode = FieldSelectionMode::Export;
  call.functionCode = list.mode;
  call.setType = "837";
  call.numbering = ClaimNumbering::File;
  call.request = list.request;
  return call;
}

void registerExportScreens() {
  registerFieldSelectionWindow([](std::shared_ptr<FieldSelection> state) {
    if (onDesktop()) showFieldSelectionDialog(std::move(state));
  });
  GeneratorDialogs dialogs;
  dialogs.chooseType = [] { return onDesktop() ? runTransactionTypeDialog() : askGeneratorTypeThroughUi(); };
  dialogs.askCount = [](const std::string& defaultText, const std::string& question) {
    return onDesktop() ? runCountDialog(defaultText, question) : askGeneratorCountThroughUi(defaultText, question);
  };
  dialogs.chooseFileType = [] { return onDesktop() ? runFileTypeDialog() : askMapFileTypeThroughUi(); };
  registerGeneratorDialogs(std::move(dialogs));
  listings::claimListServices().exportClaims = [](const listings::ClaimListCall& list) {
    openFieldSelection(fieldSelectionCallOf(list));
  };
}

}  // namespace qv::exporting
