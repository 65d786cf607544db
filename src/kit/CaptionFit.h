#pragma once
// Captions that their controls cut: a caption laid out for the designed
// platform's fonts may need a few pixels more here, or more in another
// language. Such a control grows to the right while the room there is free,
// and a caption that still does not fit gets a smaller size of its font.

class QLineEdit;
class QWidget;

namespace CaptionFit {

// The pixels the control's caption needs beyond the room its control gives
// it (labels, buttons, check boxes and option buttons); 0 when it fits or
// the control has no caption of its own.
int overflow(const QWidget* control);

// Fits every shown caption of the window. Each pass starts from the
// controls' designed widths and sizes, so new captions are fitted afresh.
void fit(QWidget* window);

// A box that shows a caption of its own for a while (design mode's
// placeholders): the caption takes a smaller size of the box's font while it
// does not fit; restoreFont gives the box its own size back.
void fitBoxText(QLineEdit* box);
void restoreFont(QWidget* box);

// The smallest size a caption is shrunk to.
constexpr double kMinimumPointSize = 6.0;

}  // namespace CaptionFit
