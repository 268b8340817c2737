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
    setApplicationName("quorvel");
    setApplicationDisplayName(kAppTitle);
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
