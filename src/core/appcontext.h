#pragma once

#include "core/dialogs.h"
#include "core/dmdata.h"
#include "core/logincontext.h"

namespace qv {

// What every window and controller needs from the running program.
struct AppContext {
    DmData& data;
    LoginContext& login;
    Dialogs& dialogs;
};

} // namespace qv
