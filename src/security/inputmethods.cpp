#include "security/inputmethods.h"

#include <QtGlobal>

namespace qv {

QStringList availableInputMethods() {
    QStringList names;
    auto add = [&names](QString name) {
        name = name.trimmed();
        // "compose" and "none" are no input methods an operator could choose.
        if (!name.isEmpty() && name != u"none" && name != u"compose" && !names.contains(name))
            names << name;
    };
    add(qEnvironmentVariable("QT_IM_MODULE"));
    const QString modifiers = qEnvironmentVariable("XMODIFIERS");
    if (modifiers.startsWith(u"@im="))
        add(modifiers.mid(4));
    names << QStringLiteral("系统默认");
    return names;
}

} // namespace qv
