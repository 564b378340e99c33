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

// Every dialog a listing raises belongs to the listing: it is parented to
// it and centred on it, kept on the screen (a narrow listing at the
// screen's left edge must not put its alert off the screen), and once it
// is answered the listing is in front again with the keyboard focus, so
// the next dialog (a Save after "Send to:") belongs to the listing too.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "export/screens/export_screens.h"
#include "forms/screens/form_screens.h"
#include "listings/common/report_formatter.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/ui.h"
#include "print/screens/send_to_dialog.h"

namespace qv::listings {
FormatChoice runFormatChooserDialog(FormatButtonSet set, int formControlValue);
}

namespace {

struct SeenDialog {
  bool seen = false;
  QPointer<QWidget> parent;
  QRect frame;
  QString name;
};

// Waits for the dialog to be up, notes where it stands, then closes it.
void noteAndClose(SeenDialog& seen) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    QCoreApplication::processEvents();
    seen.seen = true;
    seen.parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    seen.frame = dialog->geometry();
    seen.name = dialog->objectName().isEmpty() ? dialog->windowTitle() : dialog->objectName();
    dialog->reject();
    poll->stop();
    poll->deleteLater();
  });
  poll->start(5);
}

}  // namespace

TEST(WindowPlacement, DialogsRaisedFromAListingBelongToIt) {
  const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
      {"alert", [] { qv::ui().alert("Claim 3 has no segments to write."); }},
      {"question", [] { qv::ui().askYesNo("Overwite File?", "/tmp/a.276 already exists. Overwrite it?", false); }},
      {"save file", [] { qv::ui().pickSaveFile("Create a 276 Claims File", "/tmp", "*.276", "a.276"); }},
      {"open file", [] { qv::ui().pickOpenFile("Select X12 File", "/tmp", "*.*"); }},
      {"chooser", [] { qv::ui().choose("Image", "Format", {"BMP", "JPG", "TIF"}, 0); }},
      {"text", [] { qv::ui().askText("Find", "Text", ""); }},
      {"Select Format", [] { qv::listings::runFormatChooserDialog(qv::listings::FormatButtonSet::Report, 0); }},
      {"Send to:", [] { qv::print::runSendToDialog(); }},
      {"Select DSN", [] { qv::exporting::runOdbcDestinationDialog(); }},
      {"Form Alignment Offset", [] { qv::forms::runAlignmentDialog(qv::forms::FormConfig{}); }},
  };
  qv::kit::QtUi desktopUi;
  qv::setUi(&desktopUi);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget main;
  main.setWindowTitle("main");
  main.setGeometry(screen.left(), screen.top(), screen.width() / 2, screen.height() / 2);
  main.show();
  qv::kit::setDialogParent(&main);
  // A listing in the middle of the screen and a narrow one at its left edge.
  for (const QRect place : {QRect(screen.center() - QPoint(200, 150), QSize(400, 300)),
                            QRect(screen.left(), screen.top() + 100, 120, 200)}) {
    QWidget listing;
    listing.setWindowTitle("listing");
    listing.setGeometry(place);
    listing.show();
    listing.activateWindow();
    QApplication::processEvents();
    for (const auto& [what, raise] : dialogs) {
      SCOPED_TRACE(std::string(what) + " from a listing at x " + std::to_string(place.x()));
      SeenDialog seen;
      noteAndClose(seen);
      raise();
      QApplication::processEvents();
      ASSERT_TRUE(seen.seen);
      EXPECT_EQ(seen.parent.data(), &listing) << seen.name.toStdString();
      EXPECT_TRUE(screen.contains(seen.frame.topLeft())) << seen.frame.x() << "," << seen.frame.y();
      if (seen.frame.width() <= screen.width() / 2 && listing.x() > screen.left()) {
        EXPECT_LE((seen.frame.center() - listing.frameGeometry().center()).manhattanLength(), 4);
      }
      EXPECT_EQ(QApplication::activeWindow(), &listing);
    }
  }
  qv::kit::setDialogParent(nullptr);
  qv::setUi(nullptr);
}
