#include "listings/screens/listing_window_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/not_available.h"
#include "codelists/code_text_files.h"
#include "listings/common/claim_list_services.h"
#include "listings/screens/window_placement.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "viewer/screen_registry.h"

namespace qv::listings {

namespace {

// Fits a list's column to its widest line, or to the list when that is
// wider, whenever the list is resized.
class RefitOnResize : public QObject {
 public:
  RefitOnResize(QTreeView* list, std::function<void()> refit) : QObject(list), list_(list), refit_(std::move(refit)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) refit_();
    return false;
  }

 private:
  QTreeView* list_;
  std::function<void()> refit_;
};

// What both kinds of line list share: the title left, sideways scrolling,
// Ctrl+C copying the current line, the column refitted on resize, and the
// keys going to the list when the window opens.
void setUpListingLines(QWidget* window, QVBoxLayout* layout, QTreeView* list, std::function<void()> refit) {
  list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* copy = new QShortcut(QKeySequence::Copy, list);
  QObject::connect(copy, &QShortcut::activated, list, [list] {
    if (const QModelIndex current = list->currentIndex(); current.isValid())
      QApplication::clipboard()->setText(current.data().toString());
  });
  list->viewport()->installEventFilter(new RefitOnResize(list, refit));
  refit();
  layout->addWidget(list, 1);
  if (!window->focusWidget()) list->setFocus();
}

}  // namespace

QWidget* newListingWindow(const std::string& name, const std::string& caption, int width, int height,
                          QWidget* opener) {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName(QString::fromStdString(name));
  window->setWindowTitle(kit::toQt(caption));
  window->setFont(kit::standardQFont(1));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(width, height);
  kit::cascadeFrom(window, opener);
  closeOnEscape(window);
  return window;
}

QHBoxLayout* addListingButtonRow(QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  return row;
}

void addListingButton(QWidget* window, QHBoxLayout* row, const std::string& caption, std::function<void()> onClick) {
  auto* button = new QPushButton(kit::toQt(caption), window);
  button->setObjectName(QString::fromStdString(caption));
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, window, [onClick = std::move(onClick)] { onClick(); });
  row->addWidget(button);
}

QTreeWidget* addListingLines(QWidget* window, QVBoxLayout* layout, const std::string& title) {
  auto* list = new QTreeWidget(window);
  list->setObjectName(QString::fromStdString(title));
  list->setColumnCount(1);
  list->setHeaderLabels({kit::toQt(title)});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setFont(kit::standardQFont(1));
  // Whole lines stay readable: the column is as wide as its longest line
  // and the list scrolls sideways. The view would size the column from the
  // first thousand lines only, so setListingLines measures every line, and
  // the column is fitted again when the list is resized.
  setUpListingLines(window, layout, list, [list] { fitListColumn(list); });
  return list;
}

QTreeView* addListingModelLines(QWidget* window, QVBoxLayout* layout, const std::string& title, std::size_t count,
                                const std::function<QString(std::size_t)>& textOf,
                                const std::function<std::size_t(std::size_t)>& lengthOf,
                                kit::LineListModel::StartsWith startsWith) {
  kit::LineListModel* model = nullptr;
  QTreeView* list = kit::addLineList(window, title, title, count, textOf, 1, &model);
  if (startsWith) model->setStartsWith(std::move(startsWith));
  // The lines do not change: the widest is measured once, and a resize only
  // refits the column to it.
  const int widest = widestListLine(list, count, lengthOf, textOf);
  setUpListingLines(window, layout, list, [list, widest] { fitListColumnTo(list, widest); });
  if (count > 0) list->setCurrentIndex(list->model()->index(0, 0));
  return list;
}

void setListingLines(QTreeWidget* list, const std::vector<std::string>& lines) {
  list->clear();
  QList<QTreeWidgetItem*> items;
  for (const std::string& line : lines) items.push_back(new QTreeWidgetItem(QStringList{kit::toQt(line)}));
  list->addTopLevelItems(items);
  fitListColumn(list);
  if (!items.isEmpty()) list->setCurrentItem(items.front());
}

std::size_t currentListingLine(QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  return item ? static_cast<std::size_t>(list->indexOfTopLevelItem(item) + 1) : 0;
}

QLabel* addListingLabel(QWidget* window, QVBoxLayout* layout, const std::string& name, const std::string& text) {
  auto* label = new QLabel(kit::toQt(text), window);
  label->setObjectName(QString::fromStdString(name));
  label->setFont(kit::standardQFont(2));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  layout->addWidget(label);
  return label;
}

void addCodeTextHint(QWidget* window, QVBoxLayout* layout, std::initializer_list<std::string_view> codeLists) {
  const std::string hint = missingCodeTextsHint(codeLists);
  if (!hint.empty()) addListingLabel(window, layout, "oCodeTextHint", hint);
}

void openListingRawBrowser(const std::filesystem::path& file, const SharedSegmentTable& table) {
  viewerDialogs().openRawBrowser("", file, table);
}

void printListingLines(const std::vector<std::string>& lines, const std::string& title,
                       PrintOrientation orientation) {
  claimListServices().printLines(lines, lines.size(), title, orientation, true);
}

}  // namespace qv::listings
