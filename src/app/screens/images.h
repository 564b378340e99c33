// The program's small images, drawn in code: the tool-bar images by their
// resource numbers and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace qv {

// A 32 x 32 tool-bar image: 13 database, 7 document, 6 book, 11
// information, 3 exit; any other number a plain frame.
QPixmap toolBarImage(int resource);
// The program icon (also the About box's bitmap).
QIcon programIcon();

}  // namespace qv
