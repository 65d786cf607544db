#pragma once
// Drop-down list size of a combo box.

class QComboBox;

namespace comboHeight {

// The list shows visibleItems items at once; a positive width (twips) also
// sets the list's width.
void setDropHeight(QComboBox* box, int visibleItems, int widthTwips = 0);

}  // namespace comboHeight
