#pragma once

#include <QStringList>

namespace qv {

// The input methods this desktop can name for the login window's list: the
// active input method framework, when one is configured (QT_IM_MODULE,
// XMODIFIERS "@im=..."), then "系统默认". The first is the default choice; its
// text becomes the login context's InputMethodName.
QStringList availableInputMethods();

} // namespace qv
