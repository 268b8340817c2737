/*
 * Backs the login window's choice of company. entries merges the stored list with the current
 * folder and the default folder, and names and current present that merged list. choose, createNew
 * and openFolder each check a folder and set chosen_ only when it passes. Names given during this
 * run are kept in namesThisRun_ and take priority over the stored list. The folder chooser and the
 * new-company dialog are held as function members set in the constructor.
 */
#include "app/companylogin.h"

#include "app/newcompanydialog.h"

#include <QDir>
#include <QFileDialog>
#include <algorithm>

namespace qv {

namespace {

QString clean(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

CompanyLogin::CompanyLogin(CompanyList& list, Dialogs& dialogs, QString defaultFolder)
    : list_(list), dialogs_(dialogs), defaultFolder_(clean(defaultFolder)) {
    // Returns an empty path when the user cancels, which openFolder treats as no choice.
    chooseFolder_ = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("打开帐套：选择帐套文件夹"));
    };
    askNewCompany_ = [this](QWidget* parent) -> std::optional<Company> {
        NewCompanyDialog dialog(dialogs_, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.created();
    };
}

void CompanyLogin::setCurrentFolder(const QString& folder) {
    currentFolder_ = clean(folder);
}

// Looks in this run's names first, then the stored list, then falls back to a fixed label for the
// default folder or to the folder's last path component: "/home/u/shop" gives "shop".
QString CompanyLogin::nameOf(const QString& folder) const {
    const QString key = clean(folder);
    if (namesThisRun_.contains(key))
        return namesThisRun_.value(key);
    const QString fallback = key == defaultFolder_ ? QStringLiteral("默认帐套") : QDir(key).dirName();
    return list_.nameOf(key, fallback);
}

Company CompanyLogin::currentCompany() const {
    return {nameOf(currentFolder_), currentFolder_};
}

QList<Company> CompanyLogin::entries() const {
    QList<Company> all = list_.companies();
    bool listed = false;
    for (Company& company : all) {
        company.folder = clean(company.folder);
        listed = listed || company.folder == currentFolder_;
    }
    // The current folder is always in the result, put first when the stored list lacks it, so
    // current finds it.
    if (!listed)
        all.prepend(currentCompany());
    // The first company of this installation stays reachable after others
    // were made, though nobody put it on the list.
    const bool defaultListed =
        std::any_of(all.begin(), all.end(), [&](const Company& c) { return c.folder == defaultFolder_; });
    // The default folder is appended only if it is missing and would pass the folder checks.
    if (!defaultListed && companyFolderRefusal(defaultFolder_).isEmpty())
        all.append({nameOf(defaultFolder_), defaultFolder_});
    return all;
}

QStringList CompanyLogin::names() const {
    // The name alone; the folder only where two companies share a name.
    const QList<Company> all = entries();
    QStringList names;
    for (const Company& company : all) {
        // The count includes the company itself, so only names that occur more than once get the
        // folder appended.
        const auto same =
            std::count_if(all.begin(), all.end(), [&](const Company& c) { return c.name == company.name; });
        names << (same > 1
                      ? QStringLiteral("%1（%2）").arg(company.name, QDir::toNativeSeparators(company.folder))
                      : company.name);
    }
    return names;
}

int CompanyLogin::current() const {
    const QList<Company> all = entries();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].folder == currentFolder_)
            return i;
    return 0;
}

// The index is into entries recomputed now, so it matches the names shown only if the list has not
// changed in between.
bool CompanyLogin::choose(int index, QWidget*) {
    const QList<Company> all = entries();
    if (index < 0 || index >= all.size())
        return false;
    const QString refusal = companyFolderRefusal(all[index].folder);
    if (!refusal.isEmpty()) {
        dialogs_.ShowWarning(refusal);
        return false;
    }
    chosen_ = all[index];
    return true;
}

// A created company is recorded both for this run and in the stored list at once.
bool CompanyLogin::createNew(QWidget* parent) {
    const std::optional<Company> made = askNewCompany_(parent);
    if (!made)
        return false;
    chosen_ = {made->name, clean(made->folder)};
    namesThisRun_.insert(chosen_.folder, chosen_.name);
    // Made and tested: it belongs on the list even before anyone logs in.
    list_.remember(chosen_);
    return true;
}

bool CompanyLogin::openFolder(QWidget* parent) {
    const QString folder = chooseFolder_(parent);
    if (folder.isEmpty())
        return false;
    const QString refusal = companyFolderRefusal(folder);
    if (!refusal.isEmpty()) {
        dialogs_.ShowWarning(refusal);
        return false;
    }
    // An opened folder is named for this run but is not added to the stored list here.
    chosen_ = {nameOf(folder), clean(folder)};
    namesThisRun_.insert(chosen_.folder, chosen_.name);
    return true;
}

} // namespace qv
