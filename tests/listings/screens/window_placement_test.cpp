// The claim list's column fits its widest line wherever that line is, so a
// long claim far down the list is never cut with "..." (the list scrolls
// sideways instead).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTreeWidget>

#include <QVBoxLayout>

#include "listings/screens/listing_window_parts.h"
#include "listings/screens/window_placement.h"

TEST(WindowPlacement, ColumnFitsTheWidestLineEvenFarDownALongList) {
  QTreeWidget list;
  list.setColumnCount(1);
  list.resize(300, 200);
  QList<QTreeWidgetItem*> items;
  for (int i = 1; i <= 3000; ++i) items.push_back(new QTreeWidgetItem(QStringList{QString::number(i) + " DOE"}));
  const QString longest = "100000     P DOE JOHNATHAN QUINCY ALEXANDER       12345.67    PCN-CLAIM-ID-100000";
  items.push_back(new QTreeWidgetItem(QStringList{longest}));
  list.addTopLevelItems(items);
  list.show();
  qv::listings::fitListColumn(&list);
  EXPECT_GE(list.columnWidth(0), QFontMetrics(list.font()).horizontalAdvance(longest));
  EXPECT_EQ(list.textElideMode(), Qt::ElideNone);
}

// The listings of the other sets (835, 277, 271, ...) are built the same
// way: their column fits the widest line wherever it stands, and still
// fills the list when the window is widened.
TEST(WindowPlacement, ListingLinesFitTheWidestLineEvenFarDownALongListing) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  QTreeWidget* list = qv::listings::addListingLines(&window, layout, "Remittance Data Detail");
  std::vector<std::string> lines;
  for (int i = 1; i <= 3000; ++i) lines.push_back(std::to_string(i) + " CLP");
  const std::string longest = "2999 CLP*PCN-CLAIM-ID-100000*1*12345.67*10000.00**MC*PAYERCLAIMCONTROL00001*11*1";
  lines.push_back(longest);
  window.resize(300, 200);
  window.show();
  qv::listings::setListingLines(list, lines);
  EXPECT_GE(list->columnWidth(0), QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(longest)));
  EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
  qv::listings::setListingLines(list, {"1 CLP", "2 CLP"});
  window.resize(900, 400);
  QCoreApplication::processEvents();
  EXPECT_GE(list->columnWidth(0), list->viewport()->width());
}
