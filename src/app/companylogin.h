#pragma once

#include "app/companies.h"
#include "core/dialogs.h"
#include "security/ui/loginwindow.h"

#include <QHash>
#include <functional>

namespace qv {

// The login window's company choice over the desktop user's company list.
// Names of companies made or opened in this run are kept until a login in
// them puts them on the list.
class CompanyLogin : public CompanyChoice {
public:
    using FolderChooser = std::function<QString(QWidget*)>;
    using NewCompanyAsker = std::function<std::optional<Company>(QWidget*)>;

    CompanyLogin(CompanyList& list, Dialogs& dialogs, QString defaultFolder);

    // The folder whose database is open now.
    void setCurrentFolder(const QString& folder);
    Company currentCompany() const;
    // The company chosen in the window, to reopen on.
    const Company& chosen() const { return chosen_; }

    QStringList names() const override;
    int current() const override;
    bool choose(int index, QWidget* parent) override;
    bool createNew(QWidget* parent) override;
    bool openFolder(QWidget* parent) override;

    // Tests answer the folder and new-company dialogs themselves.
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    void setNewCompanyAsker(NewCompanyAsker asker) { askNewCompany_ = std::move(asker); }

private:
    QString nameOf(const QString& folder) const;
    QList<Company> entries() const;

    CompanyList& list_;
    Dialogs& dialogs_;
    QString defaultFolder_;
    QString currentFolder_;
    QHash<QString, QString> namesThisRun_;
    Company chosen_;
    FolderChooser chooseFolder_;
    NewCompanyAsker askNewCompany_;
};

} // namespace qv
