// Building blocks of the listing windows (remittance, acknowledgement,
// message, claim-status, eligibility, standalone 837): a cascaded,
// resizable top-level window, a button row and a one-column line list that
// scrolls both ways and copies its current line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "x12/segment_table.h"

class QHBoxLayout;
class QLabel;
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
// The current line's number (from 1); 0 when none.
std::size_t currentListingLine(QTreeWidget* list);
QLabel* addListingLabel(QWidget* window, QVBoxLayout* layout, const std::string& name, const std::string& text);
// The raw segment browser over the table.
void openListingRawBrowser(const std::filesystem::path& file, const SharedSegmentTable& table);
// The line report on the printer (the claim list's printLines slot). The
// explanation of benefits is laid out across the page.
enum class PageOrientation { Portrait, Landscape };
void printListingLines(const std::vector<std::string>& lines, const std::string& title,
                       PageOrientation orientation = PageOrientation::Portrait);

}  // namespace qv::listings
