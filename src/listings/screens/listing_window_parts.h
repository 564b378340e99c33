// Building blocks of the listing windows (remittance, acknowledgement,
// message, claim-status, eligibility, standalone 837): a cascaded,
// resizable top-level window, a button row and a one-column line list that
// scrolls both ways and copies its current line.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "listings/common/claim_list_services.h"
#include "platform/kit/qt/controls.h"
#include "x12/segment_table.h"

class QHBoxLayout;
class QLabel;
class QString;
class QTreeView;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace qv::listings {

// The table a family of windows shares: one copy taken from the hub.
using SharedTable = std::shared_ptr<const SegmentTable>;

QWidget* newListingWindow(const std::string& name, const std::string& caption, int width, int height,
                          QWidget* opener);
QHBoxLayout* addListingButtonRow(QVBoxLayout* layout);
void addListingButton(QWidget* window, QHBoxLayout* row, const std::string& caption, std::function<void()> onClick);
QTreeWidget* addListingLines(QWidget* window, QVBoxLayout* layout, const std::string& title);
void setListingLines(QTreeWidget* list, const std::vector<std::string>& lines);
// The same list over `count` lines kept by the caller, for a window of very
// many: textOf(i) is line i (from 0) as shown, made only when the line is
// painted, and lengthOf(i) its length in characters (to find the widest
// without making every line). The first line is current. startsWith, when
// given, answers the type-ahead without making every line.
QTreeView* addListingModelLines(QWidget* window, QVBoxLayout* layout, const std::string& title, std::size_t count,
                                const std::function<QString(std::size_t)>& textOf,
                                const std::function<std::size_t(std::size_t)>& lengthOf,
                                kit::LineListModel::StartsWith startsWith = {});
// The current line's number (from 1); 0 when none.
std::size_t currentListingLine(QTreeWidget* list);
QLabel* addListingLabel(QWidget* window, QVBoxLayout* layout, const std::string& name, const std::string& text);
// Says once, under the lines of a window that shows codes of these lists,
// that their texts are missing and where they come from; nothing when every
// list has its texts.
void addCodeTextHint(QWidget* window, QVBoxLayout* layout, std::initializer_list<std::string_view> codeLists);
// The raw segment browser over the table.
void openListingRawBrowser(const std::filesystem::path& file, const SharedSegmentTable& table);
// The line report of all the lines, finished, when this build has one.
void printListingLines(const std::vector<std::string>& lines, const std::string& title,
                       PrintOrientation orientation = PrintOrientation::Portrait);

}  // namespace qv::listings
