#include "kit/ChequeFace.h"

#include "kit/Forms.h"

// The cheque window registers under its class name like every window.
static QWidget* registered() { return Forms::registry().value(QByteArrayLiteral("frmMain")).data(); }

ChequeFace* ChequeFace::open() { return dynamic_cast<ChequeFace*>(registered()); }

QWidget* ChequeFace::window() { return open() ? registered() : nullptr; }
