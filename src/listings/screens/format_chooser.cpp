// The modal "Select Format" dialog: one column of format buttons.
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "listings/common/report_formatter.h"
#include "listings/screens/claim_screens.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::listings {

// Runs a dialog sized by formatChooserSize, with one button per entry of formatButtons(set) in a
// single column, modally. It returns the answer of the button clicked, or FormatChoice::None when
// the dialog is closed without one. formControlValue is not read.
FormatChoice runFormatChooserDialog(FormatButtonSet set, int /*formControlValue*/) {
  const auto [width, height] = formatChooserSize(set);
  QDialog dialog(kit::dialogParent());
  dialog.setObjectName("CTLD70217");
  dialog.setWindowTitle(QStringLiteral("Select Format"));
  dialog.resize(width, height);
  auto* layout = new QVBoxLayout(&dialog);
  FormatChoice result = FormatChoice::None;
  for (const FormatButton& b : formatButtons(set)) {
    auto* button = new QPushButton(kit::toQt(b.caption), &dialog);
    button->setObjectName(kit::toQt(b.caption));
    button->setFont(kit::standardQFont(1));
    // No button becomes the dialog's default, so pressing Enter does not pick a format by itself.
    button->setAutoDefault(false);
    layout->addWidget(button);
    if (b.caption == "Form Control") {
      // The form alignment dialog; the chooser stays open.
      QObject::connect(button, &QPushButton::clicked, [] { openFormControl(); });
      continue;
    }
    const FormatChoice answer = b.answer;
    // The lambda holds dialog and result by reference. Every click is handled inside dialog.exec()
    // below, before either goes out of scope. Each button keeps its own copy of the answer.
    QObject::connect(button, &QPushButton::clicked, [&dialog, &result, answer] {
      result = answer;
      dialog.accept();
    });
  }
  dialog.exec();
  return result;
}

}  // namespace qv::listings
