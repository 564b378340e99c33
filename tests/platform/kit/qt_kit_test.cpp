#include <gtest/gtest.h>

#include <future>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/kit/qt/text.h"
#include "platform/kit/error_handler.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/frame_window.h"
#include "platform/kit/qt/qt_ui.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

using namespace qv::kit;

TEST(QtKit, ControlsSitAtUnitPositionsWithNamesAndFonts) {
  QWidget w;
  QPushButton* b = addButton(&w, "ocontinue", "Continue", {8, 2.5, 3, 1.2});
  EXPECT_EQ(b->objectName(), "ocontinue");
  EXPECT_EQ(b->geometry().topLeft(), QPoint(24, 128));
  EXPECT_GE(b->width(), 48);
  EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance("Continue"));  // caption not cut
  EXPECT_GE(b->height(), QFontMetrics(b->font()).height());  // readable text
  QLineEdit* pw = addEdit(&w, "opassword", "x", {2, 2, 10, 1.2}, true);
  EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
  QProgressBar* m = addMeter(&w, "ometer", {1, 1, 8.4, 1.2, 1, kWholeColumn});
  EXPECT_EQ(m->geometry(), QRect(9, 16, 134, 11));
  ArrayGridModel* model = nullptr;
  QTableView* grid = addGrid(&w, "ogrid", {"Field", "Value"}, {4, 2, 20, 10}, &model);
  model->setRows({{"NM1", "X"}, {"N3"}});
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "X");
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "");
  QTreeWidget* tree = addTree(&w, "otree", {4, 2, 20, 10});
  addTreeNode(tree, addTreeNode(tree, nullptr, "Tables"), "CLAIMS");
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "CLAIMS");
}

// A line list of many lines makes display text only for the rows it paints,
// and scrolling to the last line shows it without making the others.
TEST(QtKit, ALineListMakesTextOnlyForTheRowsItShows) {
  QWidget w;
  std::size_t made = 0;
  LineListModel* model = nullptr;
  QTreeView* list = addLineList(
      &w, "olines", "Remittance Items", 250000,
      [&made](std::size_t row) {
        ++made;
        return QString::number(row + 1) + " DOE";
      },
      1, &model);
  list->resize(400, 300);
  EXPECT_EQ(list->objectName(), "olines");
  EXPECT_EQ(list->font(), standardQFont(1));
  EXPECT_TRUE(list->uniformRowHeights());
  EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Remittance Items");
  EXPECT_EQ(list->model()->rowCount(), 250000);
  w.show();
  QApplication::processEvents();
  list->viewport()->repaint();
  EXPECT_GT(made, 0u);
  EXPECT_LT(made, 1000u) << "text made for rows that are not on screen";
  made = 0;
  const QModelIndex last = list->model()->index(249999, 0);
  list->setCurrentIndex(last);
  list->scrollTo(last);
  list->viewport()->repaint();
  EXPECT_EQ(last.data().toString(), "250000 DOE");
  EXPECT_LT(made, 1000u);
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(last)));
  // The lines changed: the list shows the new count.
  model->setCount(3);
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->index(2, 0).data().toString(), "3 DOE");
  EXPECT_FALSE(list->model()->index(0, 0).flags() & Qt::ItemIsEditable);
}

// The type-ahead over a line list asks the caller's startsWith when it has
// one, from the current row on and round to the top, and makes no text;
// without one the texts are compared as before.
TEST(QtKit, ALineListsTypeAheadAsksStartsWithInsteadOfMakingTexts) {
  QWidget w;
  std::size_t made = 0, asked = 0;
  LineListModel* model = nullptr;
  QTreeView* list = addLineList(
      &w, "olines", "Items", 50000,
      [&made](std::size_t row) {
        ++made;
        return QString::number(row + 1) + (row == 41999 ? " SMITH" : " DOE");
      },
      1, &model);
  const auto textOf = [](std::size_t row) { return QString::number(row + 1) + (row == 41999 ? " SMITH" : " DOE"); };
  model->setStartsWith([&](std::size_t row, const QString& prefix) {
    ++asked;
    return textOf(row).startsWith(prefix, Qt::CaseInsensitive);
  });
  list->setCurrentIndex(model->index(45000, 0));
  made = 0;
  const struct {
    const char* typed;
    int current;  // the row current after it
  } cases[] = {{"x", 45000}, {"42000 s", 41999}, {"3", 2}, {"49999 doe", 49998}, {"7 d", 6}};
  // Each text is a search of its own, begun after the current row.
  const int interval = QApplication::keyboardInputInterval();
  QApplication::setKeyboardInputInterval(1);
  for (const auto& c : cases) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    list->keyboardSearch(c.typed);
    EXPECT_EQ(list->currentIndex().row(), c.current) << c.typed;
  }
  QApplication::setKeyboardInputInterval(interval);
  EXPECT_GT(asked, 50000u);  // "x" asked every row once
  EXPECT_LT(made, 10u);  // none made for the search
  // Other questions of the model are answered over the texts.
  const QModelIndexList exact = model->match(model->index(0, 0), Qt::DisplayRole, "42000 SMITH", 1, Qt::MatchExactly);
  ASSERT_EQ(exact.size(), 1);
  EXPECT_EQ(exact.front().row(), 41999);
}

TEST(QtKit, FontsResolveToAMonospaceFace) {
  for (int n = 1; n <= 5; ++n) {
    QFontInfo info(standardQFont(n));
    EXPECT_TRUE(info.fixedPitch()) << n << " " << info.family().toStdString();
  }
  EXPECT_TRUE(QFontInfo(standardQFont(1)).bold());
}

TEST(QtKit, SizedDialogAndTwoRowCaptions) {
  std::unique_ptr<KitDialog> d(KitDialog::sized(nullptr, "o702mtr", "Parsing", 4, 1.5));
  EXPECT_EQ(d->objectName(), "o702mtr");
  EXPECT_EQ(d->size(), QSize(427, 120));
  EXPECT_EQ(twoRowCaption("Database Parser"), "Database\nParser");
  EXPECT_EQ(twoRowCaption("View X12 File"), "View\nX12 File");
  EXPECT_EQ(twoRowCaption("Exit"), "Exit");
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* w, int& count) : count_(count) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  int& count_;
};

TEST(QtKit, WindowsCascadeFromTheirOpenerAndNoticesCentreOnTheirWindow) {
  QDialog opener;
  opener.setGeometry(100, 100, 300, 200);
  opener.show();
  QDialog first, second;
  first.resize(200, 100);
  second.resize(200, 100);
  cascadeFrom(&first, &opener);
  first.show();
  cascadeFrom(&second, &opener);
  EXPECT_EQ(first.pos(), opener.pos() + QPoint(32, 32));
  EXPECT_EQ(second.pos(), opener.pos() + QPoint(64, 64));  // past the first, not over it

  // A notice about a window opens centred on that window, wherever the
  // active window is.
  QtUi ui;
  QPoint noticeCentre;
  QTimer::singleShot(50, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) noticeCentre = box->geometry().center();
  });
  {
    ConcernedWindow concerned(&first);
    ui.notice("", "SV1 Not Found", 300);
  }
  EXPECT_LE((noticeCentre - first.geometry().center()).manhattanLength(), 4)
      << noticeCentre.x() << "," << noticeCentre.y();
  // Once it is closed, the window it concerned has the front back and the
  // next dialog belongs to it.
  QApplication::processEvents();
  EXPECT_EQ(dialogParent(), &first);
  EXPECT_EQ(QApplication::activeWindow(), &first);
}

// The passing notice returns at once, shows while the caller works on and
// closes by itself; the clipboard gets the text converted from
// Windows-1252.
TEST(QtKit, PassingNoticeDoesNotHoldTheCallerAndClipboardTakesText) {
  QtUi ui;
  QElapsedTimer clock;
  clock.start();
  // A notice that held its caller would be gone by the time the call
  // returns: found still showing, it did not hold.
  ui.noticeInPassing("Printing Claims ....", "Printing Claims ....", 1000);
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == "Printing Claims ....") box = b;
  ASSERT_NE(box, nullptr);
  QPointer<QMessageBox> watched(box);
  while (watched && watched->isVisible() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(!watched || !watched->isVisible());

  ui.setClipboardText("Caf\xe9\r\n");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Caf\u00e9\r\n"));
}

TEST(QtKit, MeterDialogShowsAndMoves) {
  QtUi ui;
  qv::MeterId id = ui.openMeter("Parsing", "Please Stand By..", "last text");
  QDialog* d = ui.meterDialog(id);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->objectName(), "o702mtr");
  EXPECT_EQ(d->windowTitle(), "Parsing");
  EXPECT_EQ(d->findChild<QLabel*>("otitle")->text(), "Please Stand By..");
  EXPECT_EQ(d->findChild<QLabel*>("omdisp")->text(), "last text");
  // Each move paints the meter before the caller's work goes on, with the
  // percentage written on it.
  auto* bar = d->findChild<QProgressBar*>("ometer");
  int paints = 0;
  PaintCounter counter(bar, paints);
  ui.setMeterValue(id, 42.4);
  ui.setMeterStatus(id, "File 2");
  EXPECT_EQ(bar->value(), 42);
  EXPECT_EQ(bar->text(), "42%");
  EXPECT_GE(paints, 1);
  const int before = paints;
  ui.setMeterValue(id, 57);
  EXPECT_GT(paints, before);
  EXPECT_EQ(d->findChild<QLabel*>("omdisp")->text(), "File 2");
  ui.closeMeter(id);
  EXPECT_EQ(ui.meterDialog(id), nullptr);
  ui.setMeterValue(id, 10);  // closed: nothing happens
}

// A meter step or status given from a thread of the work (not the screens')
// reaches the meter through the screens' thread, in order, and never
// touches the window from the other thread.
TEST(QtKit, MeterStepsFromAnotherThreadReachTheMeterOnTheScreensThread) {
  QtUi ui;
  qv::MeterId id = ui.openMeter("Parsing", "Please Stand By..", "");
  QDialog* d = ui.meterDialog(id);
  ASSERT_NE(d, nullptr);
  auto* status = d->findChild<QLabel*>("omdisp");
  auto* bar = d->findChild<QProgressBar*>("ometer");
  std::thread work([&] {
    ui.setMeterStatus(id, "Database in use by another program, waiting up to 30 seconds : x.db");
    ui.setMeterValue(id, 30);
    ui.setMeterStatus(id, "File 2");
  });
  work.join();
  // Nothing was done from the other thread: it waits for the screens' loop.
  EXPECT_EQ(status->text(), "");
  EXPECT_EQ(bar->value(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(status->text().remove(QChar(0x200B)), "File 2");
  EXPECT_EQ(bar->value(), 30);
  ui.closeMeter(id);
}

TEST(QtKit, MeterCancelButtonAnswersOnAnyThread) {
  QtUi ui;
  qv::MeterId id = ui.openMeter("Please Wait..", "Downloading http://127.0.0.1/x", "");
  QDialog* d = ui.meterDialog(id);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QPushButton*>("ocancel"), nullptr);  // offered only when asked
  const std::function<bool()> cancelled = ui.offerMeterCancel(id);
  auto* cancel = d->findChild<QPushButton*>("ocancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_TRUE(d->rect().contains(cancel->geometry())) << "the button lies inside the meter";
  EXPECT_FALSE(cancelled());
  cancel->click();
  EXPECT_TRUE(std::async(std::launch::async, cancelled).get());
  EXPECT_FALSE(cancel->isEnabled());
  // Offered again (another part of the same work): the same button answers.
  EXPECT_TRUE(ui.offerMeterCancel(id)());
  EXPECT_EQ(d->findChildren<QPushButton*>("ocancel").size(), 1u);
  ui.closeMeter(id);
  EXPECT_TRUE(cancelled());  // the answer outlives the meter
}

// A meter whose work can be stopped is not put away while the work goes
// on: closing it or pressing Escape is a Cancel, and it stays up until the
// work closes it.
TEST(QtKit, ClosingAMeterThatOffersCancelCancels) {
  QtUi ui;
  for (const bool byEscape : {false, true}) {
    qv::MeterId id = ui.openMeter("Saving", "Saving Report", "Page 0 of 9");
    QDialog* d = ui.meterDialog(id);
    ASSERT_NE(d, nullptr);
    const std::function<bool()> cancelled = ui.offerMeterCancel(id);
    if (byEscape) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(d->findChild<QPushButton*>("ocancel"), &escape);
    } else {
      d->close();
    }
    EXPECT_TRUE(cancelled()) << byEscape;
    EXPECT_TRUE(d->isVisible()) << byEscape;
    EXPECT_EQ(d->findChild<QPushButton*>("ocancel")->text(), "Cancelling");
    QPointer<QDialog> gone(d);
    ui.closeMeter(id);
    EXPECT_FALSE(gone && gone->isVisible());
  }
  // Without a Cancel on offer, closing a meter stays as it was.
  qv::MeterId id = ui.openMeter("Please Wait..", "Reading", "");
  QDialog* d = ui.meterDialog(id);
  d->close();
  EXPECT_FALSE(d->isVisible());
  ui.closeMeter(id);
}

TEST(QtKit, MenuItemActionsRunUnderTheErrorHandler) {
  qvtest::TempDir t;
  qvtest::CurrentDir cd(t.path());
  qv::ScriptedUi ui;
  qv::UiScope scope(ui);
  FrameWindow w("ownd", "Quorvane", 1, 30, 1, 100);
  QToolButton* b = w.addToolButton("btn", "Fail Now", "Fails", QIcon(), [] { throw std::runtime_error("boom"); });
  b->click();
  EXPECT_NE(qvtest::readFile(t / "error.log").find("boom"), std::string::npos);
  EXPECT_EQ(ui.promptsOf("alert").size(), 1u);
}

// Texts cross into widgets as Windows-1252 and come back the same way.
TEST(QtText, Windows1252CrossesTheWidgetBoundary) {
  const std::string bytes = "Taxpayer\x92s \x80 5";
  const QString shown = qv::kit::toQt(bytes);
  EXPECT_EQ(shown, QString::fromUtf8("Taxpayer\u2019s \u20ac 5"));
  EXPECT_EQ(qv::kit::fromQt(shown), bytes);
}

// A window opened from the main window cascades from it but below its menu
// and tool bar, and comes to the front with the focus. Runs offscreen and,
// under scripts/with-window-manager.sh, on a real window manager.
TEST(QtKit, NewWindowsKeepTheMainWindowsBarsInSightAndComeToTheFront) {
  FrameWindow main("ownd", "Main", 1, 30, 1, 100);
  main.toolBar()->setObjectName("bar");
  main.addToolButton("btnExit", "Exit", "Exit", QIcon(), [] {});
  main.move(0, 0);
  setDialogParent(&main);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 20000));
  const int barsBottom = mainWindowBarsBottom();
  EXPECT_GT(barsBottom, main.frameGeometry().top() + 32);  // a step down would cover the bars

  QWidget other;
  other.resize(300, 200);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 20000));
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 20000));

  QWidget opened;
  opened.resize(300, 200);
  cascadeFrom(&opened, &main);
  opened.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened, 20000));
  EXPECT_GE(opened.frameGeometry().top(), barsBottom - 1);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&opened, 20000)) << "the new window did not get the focus";
  EXPECT_EQ(QApplication::activeWindow(), &opened);
  setDialogParent(nullptr);
}

// A print's preview opens at the end of the work its meter shows, and the
// meter closes after it: the preview stays in front with the focus, not
// buried under the listing the meter was raised from.
TEST(QtKit, NewWindowsKeepTheMainWindowsBarsClearAndAPreviewOpenedUnderAMeterStaysInFront) {
  QtUi ui;
  QWidget listing;
  listing.resize(400, 300);
  listing.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&listing, 20000));
  listing.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&listing, 20000));
  const qv::MeterId meter = ui.openMeter("Printing", "Printing Report", "Page 0 of 9");
  ASSERT_EQ(ui.meterDialog(meter)->parentWidget(), &listing);
  QTest::qWait(100);
  QWidget preview;
  preview.resize(500, 400);
  cascadeFrom(&preview, &listing);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 20000));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&preview, 20000));
  QTest::qWait(300);  // the work's last steps
  ui.closeMeter(meter);
  QTest::qWait(500);
  // A busy machine may take its time; a listing brought back stays in front.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &preview; }, 3000));
}

// An empty drop-down opens as a menu that says so (never an invisible popup
// that takes the next click), and the status bar shows its own text again
// after a button's or a menu's prompt.
TEST(QtKit, EmptyDropDownSaysSoAndTheStatusTextComesBack) {
  FrameWindow main("ownd", "Main", 1, 30, 1, 100);
  main.setStatusText("Product notice");
  auto* drop = new QMenu(&main);
  QToolButton* button = main.addToolButton("btnList", "List", "Open a recent file", QIcon(), [] {}, drop,
                                           [](QMenu* m) { m->clear(); });
  main.show();
  QMetaObject::invokeMethod(drop, "aboutToShow");
  ASSERT_EQ(drop->actions().size(), 1);
  EXPECT_EQ(drop->actions()[0]->text().toStdString(), "(empty)");
  EXPECT_FALSE(drop->actions()[0]->isEnabled());

  QStatusTipEvent tip(QStringLiteral("Open a recent file"));
  QApplication::sendEvent(button, &tip);
  EXPECT_EQ(main.statusBar()->currentMessage().toStdString(), "Open a recent file");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(main.statusLabel()->isVisible());
  EXPECT_EQ(main.statusLabel()->text().toStdString(), "Product notice");
}

// The run meter shows a whole file name, however deep its folder: the line
// wraps at its "/"s and the dialog grows to hold it and the status line.
TEST(QtKit, MeterShowsAWholeLongFileName) {
  const std::string path =
      "/home/billing/clearinghouse/incoming/2026/december/week-50/batch-000123/PROFESSIONAL_CLAIMS_837P_LARGE.x12";
  std::unique_ptr<QDialog> d(buildMeterDialog(nullptr, "Please Stand By..", path, "File 3 of 8"));
  auto* title = d->findChild<QLabel*>("otitle");
  auto* status = d->findChild<QLabel*>("omdisp");
  EXPECT_EQ(title->text().remove(QChar(0x200B)).toStdString(), path);
  EXPECT_GE(title->height(), title->heightForWidth(title->width()));
  EXPECT_GT(title->height(), title->fontMetrics().height() + 4);  // more than one line
  EXPECT_GE(status->y(), title->y() + title->height());
  EXPECT_LE(status->y() + status->height(), d->height());
}
