#include "listings/screens/remit_screens.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/not_available.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "viewer/screens/viewer_screens.h"

namespace qv::listings {

namespace {

// A new top-level window of the starting size, placed a step below and to
// the right of its opener (or centred when nothing opened it).
QWidget* newWindow(const std::string& name, const std::string& caption, int width, int height, QWidget* opener) {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName(QString::fromStdString(name));
  window->setWindowTitle(kit::toQt(caption));
  window->setFont(kit::standardQFont(1));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(width, height);
  QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QPoint at = opener ? opener->frameGeometry().topLeft() + QPoint(32, 32)
                     : area.center() - QPoint(width / 2, height / 2);
  // A cascade that would leave the screen starts again at its corner.
  if (at.x() + width > area.right() || at.y() + height > area.bottom()) at = area.topLeft() + QPoint(16, 16);
  window->move(at);
  return window;
}

QPushButton* addButton(QWidget* window, QHBoxLayout* row, const std::string& caption, std::function<void()> onClick) {
  auto* button = new QPushButton(kit::toQt(caption), window);
  button->setObjectName(QString::fromStdString(caption));
  QObject::connect(button, &QPushButton::clicked, window, [onClick = std::move(onClick)] { onClick(); });
  row->addWidget(button);
  return button;
}

// A one-column list of lines under a title, scrolling both ways, whose
// current line can be copied with the usual copy keys.
QTreeWidget* addLineList(QWidget* window, const std::string& title) {
  auto* list = new QTreeWidget(window);
  list->setObjectName(QString::fromStdString(title));
  list->setColumnCount(1);
  list->setHeaderLabels({kit::toQt(title)});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setFont(kit::standardQFont(1));
  auto* copy = new QShortcut(QKeySequence::Copy, list);
  QObject::connect(copy, &QShortcut::activated, list, [list] {
    if (QTreeWidgetItem* item = list->currentItem()) QApplication::clipboard()->setText(item->text(0));
  });
  return list;
}

void setLines(QTreeWidget* list, const std::vector<std::string>& lines) {
  list->clear();
  QList<QTreeWidgetItem*> items;
  for (const std::string& line : lines) items.push_back(new QTreeWidgetItem(QStringList{kit::toQt(line)}));
  list->addTopLevelItems(items);
  if (!items.isEmpty()) list->setCurrentItem(items.front());
}

QLabel* addSelectableLabel(QWidget* window, QVBoxLayout* layout, const std::string& name, const std::string& text) {
  auto* label = new QLabel(kit::toQt(text), window);
  label->setObjectName(QString::fromStdString(name));
  label->setFont(kit::standardQFont(2));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  layout->addWidget(label);
  return label;
}

QHBoxLayout* addButtonRow(QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  return row;
}

bool showsExtraButtons(ViewerOutputMode mode) { return static_cast<int>(mode) > 1; }

}  // namespace

QWidget* openRemittanceListingWindow(const RemittanceSource& source, ViewerOutputMode mode, QWidget* opener) {
  const RemittanceListing listing = buildRemittanceListing(*source.table);
  QWidget* window = newWindow("oKVT70207", listingCaption(*source.table), 600, 400, opener);
  auto* layout = new QVBoxLayout(window);
  QHBoxLayout* top = addButtonRow(layout);
  QTreeWidget* list = addLineList(window, kListingColumnTitle);
  std::vector<std::string> browse;
  for (std::size_t n = 1; n <= listing.claimCount(); ++n) browse.push_back(listingBrowseLine(listing, n));
  setLines(list, browse);
  // The search runs over the rows as built (without their numbers).
  auto lastSearch = std::make_shared<std::string>(40, ' ');
  auto currentClaim = [list] { return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) + 1 : 0; };
  auto select = [source, window, currentClaim] {
    if (const int claim = currentClaim(); claim > 0) openRemittanceDetailWindow(source, claim, window);
  };
  addButton(window, top, "Search", [list, lastSearch, rows = listing.rows, currentClaim] {
    std::string text = askSearchText(*lastSearch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    *lastSearch = text;
    const auto found = findListingRow(rows, static_cast<std::size_t>(currentClaim()), text);
    if (!found) {
      if (!text.empty()) ui().alert(text + " Not Found");
      return;
    }
    list->setCurrentItem(list->topLevelItem(static_cast<int>(*found) - 1));
    list->scrollToItem(list->currentItem());
  });
  addButton(window, top, "View Data", [source] {
    if (const auto& open = viewerDialogs().openRawBrowser)
      open("", source.file, *source.table);
    else
      reportNotAvailable();
  });
  addButton(window, top, "Select", select);
  addButton(window, top, "Exit", [window] { window->close(); });
  top->addStretch();
  QObject::connect(list, &QTreeWidget::itemActivated, window, [select] { select(); });
  layout->addWidget(list, 1);
  addSelectableLabel(window, layout, "oSummary", listingSummaryLine(listing));
  addSelectableLabel(window, layout, "oResponsibility", listingResponsibilityLine(listing));
  QHBoxLayout* bottom = addButtonRow(layout);
  addButton(window, bottom, "Format", [source] { openRemittanceReportFormatter(source); });
  // The field selection and the remittance sheets are not in this build.
  addButton(window, bottom, "Listing", [] { reportNotAvailable(); });
  addButton(window, bottom, "Print All", [] { reportNotAvailable(); });
  addButton(window, bottom, "EOB All", [] { reportNotAvailable(); });
  if (showsExtraButtons(mode)) addButton(window, bottom, "Export", [] { reportNotAvailable(); });
  bottom->addStretch();
  window->show();
  return window;
}

QWidget* openRemittanceDetailWindow(const RemittanceSource& source, int claim, QWidget* opener) {
  QWidget* window = newWindow("oKVT70213", " Remittance Data ", 600, 360, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addLineList(window, "Remittance Data Detail");
  auto view = std::make_shared<RemitDetailView>(RemitDetailView::Claim);
  setLines(list, remittanceDetailLines(source.claim(claim), *view));
  layout->addWidget(list, 1);
  QHBoxLayout* row = addButtonRow(layout);
  addButton(window, row, "Change View", [source, claim, view, list] {
    *view = otherView(*view);
    setLines(list, remittanceDetailLines(source.claim(claim), *view));
  });
  addButton(window, row, "Create 835", [source, claim] { createRemittanceFile(source, claim); });
  addButton(window, row, "EOB", [source, claim, window] { openExplanationOfBenefitsWindow(source, claim, window); });
  // Printing through the line report is not in this build.
  addButton(window, row, "Print", [] { reportNotAvailable(); });
  addButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

QWidget* openExplanationOfBenefitsWindow(const RemittanceSource& source, int claim, QWidget* opener) {
  QWidget* window = newWindow("EOB", "EOB", 900, 480, opener);
  auto* layout = new QVBoxLayout(window);
  QTreeWidget* list = addLineList(window, "Explanation of Benefits");
  setLines(list, explanationOfBenefitsLines(source.claim(claim)));
  layout->addWidget(list, 1);
  QHBoxLayout* row = addButtonRow(layout);
  addButton(window, row, "Print", [] { reportNotAvailable(); });
  addButton(window, row, "Exit", [window] { window->close(); });
  row->addStretch();
  window->show();
  return window;
}

std::string showRemittanceListing(const SetScreenCall& call) {
  if (!call.table) return {};
  const RemittanceSource source = makeRemittanceSource(*call.table, call.claimStarts, call.file, call.startFolder);
  // The report and writer modes render without a window.
  if (static_cast<int>(call.mode) >= static_cast<int>(ViewerOutputMode::Text))
    return renderRemittanceListing(source, call.mode);
  openRemittanceListingWindow(source, call.mode, QApplication::activeWindow());
  return {};
}

}  // namespace qv::listings
