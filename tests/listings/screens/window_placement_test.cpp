// The claim list's column fits its widest line wherever that line is, so a
// long claim far down the list is never cut with "..." (the list scrolls
// sideways instead).
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTreeWidget>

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
