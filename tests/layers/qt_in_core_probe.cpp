// Compiled only by the LayerRule test, with the include folder of the parse
// library: core code cannot reach Qt.
#include <QWidget>
