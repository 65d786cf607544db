#pragma once
// The scanned cheque leaf of an account, kept in the picture database
// (tblimg). It is read straight into memory: no file is written for it.

#include <QImage>

namespace Module1 {

// The account's stored picture; a null image when the account has none, when
// its bytes are not a picture, or when the picture database cannot be read.
QImage getChqImage(int key);

}  // namespace Module1
