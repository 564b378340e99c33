// "Form Alignment Offset": the two offsets of form.cfg and the choice
// between the form picture and preprinted forms.
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "forms/form_alignment.h"
#include "forms/screens/form_screens.h"
#include "platform/files/files.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv::forms {

namespace {

QLineEdit* offsetEntryField(QWidget* parent, const char* name, const std::string& value) {
  auto* entry = new QLineEdit(parent);
  entry->setObjectName(name);
  entry->setMaxLength(3);
  // The validator takes at most three digits and allows an empty entry, which toInt later reads as
  // 0.
  entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), entry));
  // Blanks around the stored form.cfg value are trimmed before it is shown.
  entry->setText(kit::toQt(std::string(trimBlanks(value))));
  entry->setFont(kit::standardQFont(1));
  // Three digits: the labels keep the width.
  entry->setFixedWidth(QFontMetrics(entry->font()).horizontalAdvance(QStringLiteral("0000")) + 12);
  return entry;
}

}  // namespace

AlignmentAnswer runAlignmentDialog(const FormConfig& current) {
  kit::KitDialog* dialog =
      kit::KitDialog::sized(kit::dialogParent(), "CTL702PRTK", "Form Alignment Offset", 2.5, 1.3);
  // The owner deletes the dialog on return, and Qt's parenting deletes its child widgets with it.
  std::unique_ptr<kit::KitDialog> owner(dialog);
  auto* layout = new QGridLayout(dialog);
  auto label = [&](const char* text, int row) {
    auto* l = new QLabel(QString::fromUtf8(text), dialog);
    l->setFont(kit::standardQFont(1));
    layout->addWidget(l, row, 0);
  };
  label("Height offset in pixels:", 0);
  QLineEdit* vertical = offsetEntryField(dialog, "overtical", current.vertical);
  layout->addWidget(vertical, 0, 1, Qt::AlignLeft);
  label(" Width offset in pixels:", 1);
  QLineEdit* horizontal = offsetEntryField(dialog, "ohorizontal", current.horizontal);
  layout->addWidget(horizontal, 1, 1, Qt::AlignLeft);
  // If the dialog is closed without a button, the answer keeps its defaults.
  AlignmentAnswer answer;
  auto button = [&](const char* caption, AlignmentButton which, int row, int column) {
    auto* b = new QPushButton(QString::fromUtf8(caption), dialog);
    b->setObjectName(QString::fromUtf8(caption));
    b->setFont(kit::standardQFont(1));
    // Without auto-default, pressing Enter in an offset field does not press whichever button last
    // had focus.
    b->setAutoDefault(false);
    layout->addWidget(b, row, column);
    // which is copied because button's parameters end when it returns; answer and the fields are
    // captured by reference, which holds only because runModal blocks until the dialog closes
    // inside this function.
    QObject::connect(b, &QPushButton::clicked, dialog, [&, which] {
      answer.button = which;
      answer.vertical = vertical->text().toInt();
      answer.horizontal = horizontal->text().toInt();
      dialog->accept();
    });
  };
  button("Continue", AlignmentButton::Continue, 2, 1);
  // The status line shows the current choice from form.cfg, picture or preprinted forms.
  auto* status = new QLabel(QString::fromUtf8(current.printsPicture() ? kPrintsWithFormText : kPrintsPreprintedText),
                            dialog);
  status->setObjectName("ostatus");
  status->setFont(kit::standardQFont(1));
  layout->addWidget(status, 3, 0, 1, 2);
  button("Print Form", AlignmentButton::PrintForm, 4, 0);
  button("Use Preprinted Forms", AlignmentButton::UsePreprinted, 4, 1);
  dialog->runModal();
  return answer;
}

}  // namespace qv::forms
