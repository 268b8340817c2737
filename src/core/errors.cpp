/*
 * Gives an exception's operator text: an Error's own QString message, else what() as UTF-8.
 */
#include "core/errors.h"

namespace qv {

QString errorText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace qv
