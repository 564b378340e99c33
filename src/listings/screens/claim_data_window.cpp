// The claim data window: one claim's text lines in the narrative, loop and
// form views, with the buttons that print it, open the raw segments, the
// claim form and write the claim as an 837 or 276 file.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/not_available.h"
#include "base/state.h"
#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/screens/claim_screens.h"
#include "listings/screens/window_placement.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "viewer/screens/viewer_screens.h"

namespace qv::listings {

namespace {

QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const char* caption, std::function<void()> onClick) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(caption));
  b->setFont(kit::standardQFont(1));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, std::move(onClick));
  row->addWidget(b);
  return b;
}

class ClaimDataWindow : public QWidget {
 public:
  ClaimDataWindow(const ClaimDataCall& call, QWidget* opener)
      : QWidget(nullptr, Qt::Window),
        table_(sharedTableOf(call)),
        call_(call),
        view_(*table_, call_.claimStarts, call_.claim, call_.userFields) {
    call_.table = table_.get();
    call_.sharedTable = table_;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("CTLD70203");
    setWindowTitle(titleNamingFile(" Claim Data ", call_.file, "claim " + std::to_string(call_.claim)));
    auto* layout = new QVBoxLayout(this);
    lines_ = new QTreeWidget(this);
    lines_->setObjectName("Claim Data");
    lines_->setColumnCount(1);
    lines_->setHeaderLabels({QStringLiteral("Claim Data")});
    lines_->setRootIsDecorated(false);
    lines_->setUniformRowHeights(true);
    lines_->setFont(kit::standardQFont(1));
    layout->addWidget(lines_, 1);
    lines_->setFocus();

    const bool extended = showsOutputButtons(call_.mode);
    const bool interactive = isInteractive(state().RunMode);
    auto* buttons = new QHBoxLayout;
    addButton(this, buttons, "Change View", [this] { changeView(); });
    if (extended && interactive)
      addButton(this, buttons, "View Data", [this] { showRawBrowserWindow(call_.passFlag, call_.file, table_); });
    if (extended && view_.claimType().starts_with("PROFESSIONAL")) addButton(this, buttons, "CMS-1500", [this] {
        claimListServices().claimForms(105, listCall(), call_.claim, call_.claim);
      });
    if (extended && view_.claimType().starts_with("DENTAL")) addButton(this, buttons, "ADA Form", [this] {
        claimListServices().claimForms(kAdaFormPrinter, listCall(), call_.claim, call_.claim);
      });
    addButton(this, buttons, "Print", [this] { print(); });
    addButton(this, buttons, "Exit", [this] { close(); });
    buttons->addStretch();
    layout->addLayout(buttons);
    // A unit of several CLMs: views 1 and 2 show one of them, chosen here,
    // on a row of their own so the row above keeps its width.
    if (view_.unitClaimCount() > 1) {
      auto* unit = new QHBoxLayout;
      previousClaim_ = addButton(this, unit, "Previous Claim", [this] { stepUnitClaim(-1); });
      nextClaim_ = addButton(this, unit, "Next Claim", [this] { stepUnitClaim(1); });
      unit->addStretch();
      layout->addLayout(unit);
    }
    if (extended && interactive) {
      auto* lower = new QHBoxLayout;
      addButton(this, lower, "Create 837", [this] { createSingleClaimFile(listCall(), call_.claim); });
      addButton(this, lower, "Create 276",
                [this] { createClaimStatusFiles(listCall(), call_.claim, view_.firstOccurrence()); });
      lower->addStretch();
      layout->addLayout(lower);
    }
    redraw();
    placeNewWindow(this, 600, 400, opener);
    closeOnEscape(this);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fitListColumn(lines_);
  }

 private:
  // The claim list's call over this dialog's claim screens' context (which
  // holds the shared table since the dialog opened).
  ClaimListCall listCall() const { return ClaimListCall{ClaimScreenContext(call_)}; }

  void redraw() {
    if (previousClaim_ && nextClaim_) {
      const bool oneClaimShown = view_.view() != ClaimTextView::Narrative;
      previousClaim_->setEnabled(oneClaimShown && view_.unitClaim() > 1);
      nextClaim_->setEnabled(oneClaimShown && view_.unitClaim() < view_.unitClaimCount());
      setWindowTitle(titleNamingFile(" Claim Data ", call_.file, unitTitle()));
    }
    lines_->clear();
    QList<QTreeWidgetItem*> items;
    for (const std::string& line : view_.lines()) items.push_back(new QTreeWidgetItem(QStringList{kit::toQt(line)}));
    lines_->addTopLevelItems(items);
    fitListColumn(lines_);
    if (!items.isEmpty()) {
      lines_->setCurrentItem(items.front());
      lines_->scrollToTop();
    }
  }

  void changeView() {
    view_.changeView();
    redraw();
  }

  void stepUnitClaim(int step) {
    if (view_.stepUnitClaim(step)) redraw();
  }

  // "claim 3", and in views 1 and 2 of a unit of several CLMs which of them
  // is shown: "claim 3, CLM 2 of 2".
  std::string unitTitle() const {
    std::string title = "claim " + std::to_string(call_.claim);
    if (view_.view() != ClaimTextView::Narrative && view_.unitClaimCount() > 1)
      title += ", CLM " + std::to_string(view_.unitClaim()) + " of " + std::to_string(view_.unitClaimCount());
    return title;
  }

  void print() {
    claimListServices().printLines(view_.lines(), view_.lines().size(), "X12 837 Claim Data",
                                   PrintOrientation::Portrait, true);
  }

  SharedSegmentTable table_;  // the loaded table, shared with the other screens
  ClaimDataCall call_;
  ClaimDataView view_;
  QTreeWidget* lines_ = nullptr;
  QPushButton* previousClaim_ = nullptr;  // only for a unit of several CLMs
  QPushButton* nextClaim_ = nullptr;
};

}  // namespace

QWidget* openClaimDataWindow(const ClaimDataCall& call, QWidget* opener) {
  auto* window = new ClaimDataWindow(call, opener);
  window->show();
  return window;
}

}  // namespace qv::listings
