#include "core/ui/windowregistry.h"

#include "core/ui/windowframe.h"

#include <QHash>
#include <QWidget>

namespace qv {

namespace {

QHash<QString, WindowFactory>& factories() {
    static QHash<QString, WindowFactory> all;
    return all;
}

WindowGate& gate() {
    static WindowGate current;
    return current;
}

} // namespace

void setWindowGate(WindowGate g) {
    gate() = std::move(g);
}

void registerWindow(const QString& key, WindowFactory factory) {
    factories().insert(key, std::move(factory));
}

void unregisterWindow(const QString& key) {
    factories().remove(key);
}

bool isWindowRegistered(const QString& key) {
    return factories().contains(key);
}

QStringList registeredWindowKeys() {
    QStringList keys = factories().keys();
    keys.sort();
    return keys;
}

QWidget* openWindow(const QString& key, const WindowHost& host) {
    const auto found = factories().constFind(key);
    if (found == factories().constEnd())
        return nullptr;
    if (gate() && !gate()(key))
        return nullptr;
    QWidget* window = (*found)(host);
    if (!window)
        return nullptr;
    // A window of its own, kept in front of the main window by being its child.
    if (window->parentWidget() != host.parent || !window->isWindow())
        window->setParent(host.parent, window->windowFlags() | Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty("windowKey", key); // F1 opens the manual's page of this key
    window->setWindowModality(Qt::NonModal);
    // Every window opens in the middle of the screen, whichever family it is.
    centreWhenFirstShown(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace qv
