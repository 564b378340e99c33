// "Paste and Load X12 File": one text box of the whole nominal screen and
// "Continue".
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/paste_dialog.h"
#include "forms/screens/form_screens.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::forms {

// Stretch factor 1 gives the text box all the height the button leaves.
std::optional<std::string> runPasteDialog() {
  std::unique_ptr<kit::KitDialog> dialog(
      kit::KitDialog::sized(kit::dialogParent(), "CTL702PRTQ", "Paste and Load X12 File", 1, 1));
  auto* layout = new QVBoxLayout(dialog.get());
  auto* box = new QPlainTextEdit(dialog.get());
  box->setObjectName("otext");
  box->setFont(kit::standardQFont(1));
  layout->addWidget(box, 1);
  auto* button = new QPushButton(QStringLiteral("Continue"), dialog.get());
  button->setObjectName("Continue");
  button->setAutoDefault(false);
  layout->addWidget(button);
  // Stays empty unless Continue is clicked, so closing the dialog any other way returns nothing.
  std::optional<std::string> text;
  // The lambda captures by reference; this holds because runModal blocks until the dialog has
  // ended, before text and box go out of scope.
  QObject::connect(button, &QPushButton::clicked, dialog.get(), [&] {
    text = kit::fromQt(box->toPlainText());
    dialog->accept();
  });
  dialog->runModal();
  return text;
}

}  // namespace qv::forms
