#include "core/ui/quorvel_application.h"

#include "core/dialogs.h"
#include "core/errors.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv {

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: the platform would append it to every window title,
    // and titles are the windows' own captions.
    setApplicationName("quorvel");
    setOrganizationName("ERP");
}

void QuorvelApplication::applyLookAndFeel() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* translator = new QTranslator(this);
        if (translator->load(QString::fromLatin1(name), translations))
            installTranslator(translator);
        else
            delete translator;
    }
    // One look for boxes that show without taking input, in every window:
    // readable dark text on a light grey, never a live-looking white box nor
    // grey on grey.
    setStyleSheet(QStringLiteral("QLineEdit:read-only, QPlainTextEdit:read-only, QTextEdit:read-only"
                                 " { background: #f1f3f5; color: #1f2328; border: 1px solid #c8ced4; }"
                                 "QLineEdit:disabled, QComboBox:disabled, QDateEdit:disabled"
                                 " { background: #f1f3f5; color: #3c4248; border: 1px solid #d3d8dd; }"
                                 "QCheckBox:disabled, QRadioButton:disabled { color: #3c4248; }"));
    const QString cjk = QStringLiteral("WenQuanYi Zen Hei");
    if (QFontDatabase::families().contains(cjk)) {
        QFont font = QApplication::font();
        font.setFamilies({cjk});
        font.setPointSize(10);
        setFont(font);
    }
}

void QuorvelApplication::showError(const QString& text) {
    if (dialogs_)
        dialogs_->ShowError(text);
    else
        qCritical().noquote() << text;
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showError(errorText(e));
    } catch (...) {
        showError(QStringLiteral("发生未知错误"));
    }
    return false;
}

} // namespace qv
