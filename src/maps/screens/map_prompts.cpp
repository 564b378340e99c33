#include "maps/screens/map_prompts.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"

namespace qv {

namespace {

// A modal question over the window it concerns, named for tests.
QDialog* newQuestion(QDialog& dialog, const std::string& name, const std::string& title) {
  dialog.setObjectName(QString::fromStdString(name));
  dialog.setWindowTitle(kit::toQt(title));
  dialog.setFont(kit::standardQFont(1));
  dialog.setModal(true);
  return &dialog;
}

// The window manager cuts a title that is wider than its window: the
// dialog is made wide enough for its title (with room for the title bar's
// buttons), and for a text up to nine tenths of the screen.
void fitWidth(QDialog& dialog, const QString& longestText = {}) {
  const QFontMetrics titleMetrics(QGuiApplication::font());
  int wanted = titleMetrics.horizontalAdvance(dialog.windowTitle()) + 140;
  if (!longestText.isEmpty()) wanted = std::max(wanted, dialog.fontMetrics().horizontalAdvance(longestText) + 80);
  int screenWidth = 1280;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) screenWidth = screen->availableGeometry().width();
  dialog.setMinimumWidth(std::min(std::max(wanted, 320), screenWidth * 9 / 10));
  dialog.adjustSize();
  if (QWidget* over = dialog.parentWidget())
    dialog.move(over->geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

QPushButton* addButton(QDialog& dialog, const std::string& caption, const std::string& name) {
  auto* button = new QPushButton(kit::toQt(caption), &dialog);
  button->setObjectName(QString::fromStdString(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

int MapPromptUi::choose(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                        int defaultIndex) {
  QDialog dialog(kit::dialogParent());
  newQuestion(dialog, "oMapChooser", title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  if (!text.empty()) top->addWidget(new QLabel(kit::toQt(text), &dialog));
  top->addStretch(1);
  QPushButton* exit = addButton(dialog, "Exit", "oExit");
  QObject::connect(exit, &QPushButton::clicked, &dialog, &QDialog::reject);
  top->addWidget(exit);
  layout->addLayout(top);
  // Up to six buttons in a column; more stand in two columns, the left one
  // filled first.
  auto* grid = new QGridLayout;
  const int perColumn = options.size() > 6 ? static_cast<int>((options.size() + 1) / 2) : static_cast<int>(options.size());
  int chosen = -1;
  for (std::size_t i = 0; i < options.size(); ++i) {
    QPushButton* button = addButton(dialog, options[i], "oChoice" + std::to_string(i));
    const int index = static_cast<int>(i);
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, index] {
      chosen = index;
      dialog.accept();
    });
    grid->addWidget(button, index % std::max(perColumn, 1), index / std::max(perColumn, 1));
    if (index == defaultIndex) button->setFocus();
  }
  layout->addLayout(grid);
  fitWidth(dialog);
  dialog.exec();
  return chosen;
}

// A count: a whole number; the number in the field is taken when the
// dialog closes, by "Continue" or by its close box.
std::optional<double> MapPromptUi::askNumber(const std::string& title, const std::string& text, double initial,
                                             double minimum, double maximum) {
  QDialog dialog(kit::dialogParent());
  newQuestion(dialog, "oMapNumber", title);
  auto* layout = new QVBoxLayout(&dialog);
  if (text != title) layout->addWidget(new QLabel(kit::toQt(text), &dialog));
  auto* row = new QHBoxLayout;
  auto* field = new QSpinBox(&dialog);
  field->setObjectName("oNumber");
  auto whole = [](double v) { return static_cast<int>(std::clamp(std::round(v), -2e9, 2e9)); };
  field->setRange(whole(minimum), whole(maximum));
  field->setValue(whole(initial));
  field->selectAll();
  row->addWidget(field);
  row->addStretch(1);
  QPushButton* go = addButton(dialog, "Continue", "oContinue");
  go->setDefault(true);
  QObject::connect(go, &QPushButton::clicked, &dialog, &QDialog::accept);
  row->addWidget(go);
  layout->addLayout(row);
  fitWidth(dialog);
  field->setFocus();
  dialog.exec();
  return static_cast<double>(field->value());
}

std::optional<std::string> MapPromptUi::askText(const std::string& title, const std::string& text,
                                                const std::string& initial, bool masked) {
  if (masked) return target_.askText(title, text, initial, masked);
  QDialog dialog(kit::dialogParent());
  newQuestion(dialog, "oMapText", title);
  auto* layout = new QVBoxLayout(&dialog);
  if (!text.empty()) layout->addWidget(new QLabel(kit::toQt(text), &dialog));
  auto* field = new QLineEdit(kit::toQt(initial), &dialog);
  field->setObjectName("oText");
  layout->addWidget(field);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* go = addButton(dialog, "Continue", "oContinue");
  go->setDefault(true);
  QPushButton* cancel = addButton(dialog, "Cancel", "oCancel");
  QObject::connect(go, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  row->addWidget(go);
  row->addWidget(cancel);
  layout->addLayout(row);
  // A whole path stays readable: the field is as wide as the proposed text.
  fitWidth(dialog, field->text() + "MM");
  field->setFocus();
  field->setCursorPosition(static_cast<int>(field->text().size()));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return kit::fromQt(field->text());
}

}  // namespace qv
