// The pictures of the blank claim forms that the program draws itself: the
// CMS-1500 (02/12), the UB-04 (CMS-1450) and the ADA dental claim form as
// outlines of boxes with small captions, laid out on the forms' grid (80
// cells by 62 lines from the sheet's corner) so that every value the form
// prints falls inside its box. "Print with form" (form.cfg ARTSWITCH ON)
// prints them on plain paper under the values.
//
//   drawFormPicture(sink, formPicture(FormPictureKind::Cms1450), grid.grid);
//
// A picture file of the current folder (A1585.V7X, A1586.V7X, A1588.V7X)
// still takes the place of the drawn outline (form_printer.h).
#pragma once

#include <string>
#include <vector>

#include "print/page_sink.h"
#include "print/print_grid.h"

namespace qv::forms {

enum class FormPictureKind { Cms1500, Cms1450, Ada };

// One box of a form: its rectangle in picture rows and cells, the caption
// printed small in its top left corner (or, with captionRow set, at that
// row), and the width of its rules.
struct FormBox {
  print::CellRect cells;
  std::string caption;
  double penPoints = 0.5;
  double captionRow = -1;  // below 0: just inside the box's top
};

struct FormPicture {
  std::vector<FormBox> boxes;
  // Captions without a box of their own (the form's title, its footer).
  struct Label {
    double row = 0;
    double column = 0;
    std::string text;
    bool title = false;  // the form's name, larger and bold
  };
  std::vector<Label> labels;
};

// The picture covers 80 cells and 62 lines from the sheet's corner and does
// not move with the form.cfg offsets.
inline constexpr print::CellRect kFormPictureCells{0, 0, 62, 80};

const FormPicture& formPicture(FormPictureKind kind);

// The small font of the captions for the grid's device (5 points, Arial).
print::PrintFont captionFont(const print::PrintGrid& grid);

// Draws the boxes and captions on the sink's page.
void drawFormPicture(print::PageSink& sink, const FormPicture& picture, const print::PrintGrid& grid);

}  // namespace qv::forms
