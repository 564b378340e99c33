// The conversion dialog: the type (source and target format), the source
// file or folder, the destination folder and the options of a conversion
// request; and the two small choosers of the type.
#pragma once

#include <optional>
#include <string>

#include "base/parse_request.h"
#include "base/state.h"
#include "platform/kit/qt/dialog.h"

class QLabel;
class QLineEdit;
class QResizeEvent;
class QCloseEvent;

namespace qv {

// "Source Format": X12, CSV or XML; nullopt when closed without a choice.
std::optional<std::string> chooseSourceFormat(QWidget* parent);
// "Parser Output Type" for an X12 source: CSV or XML; nullopt when closed.
std::optional<std::string> chooseX12OutputType(QWidget* parent);
// The type after both choosers: the source format, then ",CSV" or ",XML"
// for X12 (the type stays as chosen when the second chooser is closed) or
// ",X12" for the others. A closed first chooser leaves the type unchanged.
std::string chooseConversionType(QWidget* parent, const std::string& currentType);

// The destination folder picker: an empty text for an ODBC type.
std::string pickDestinationFolder(const std::string& type, const std::string& workingFolder);

class ConversionDialog : public kit::KitDialog {
 public:
  ConversionDialog(QWidget* parent, std::string startFolder, std::string workingFolder, ParseRequest request);

  const ParseRequest& request() const { return request_; }
  void begin();
  void exitDialog();
  void chooseType();
  void chooseSourceFile();
  void chooseSourceFolder();
  void chooseDestinationFolder();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A picked path that holds a blank is refused with a warning.
  std::optional<std::string> usablePath(const std::string& picked);
  void readFields();
  void fitFieldsToWidth();

  // While the dialog is open a run is being set up: no raw browser opens.
  RunModeScope runMode_{RunMode::Parsing};
  std::string startFolder_, workingFolder_;
  ParseRequest request_;
  QLabel* type_ = nullptr;
  QLineEdit* source_ = nullptr;
  QLineEdit* destination_ = nullptr;
  QLineEdit* options_ = nullptr;
  bool finished_ = false;
};

// Shows the dialog modally and returns the request ("Exit" empties the type).
ParseRequest completeConversionInDialog(const std::string& startFolder, const std::string& workingFolder,
                                        ParseRequest request);
// Makes the conversion runner use this dialog.
void installConversionDialog();

}  // namespace qv
