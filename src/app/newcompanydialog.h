#pragma once

#include "app/companies.h"
#include "core/dialogs.h"

#include <QDialog>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace qv {

// "新建帐套…": a name, a folder and the database (a SQLite file or a
// PostgreSQL connection). "建立" tests the database before anything is saved;
// a refusal is shown and the window stays open.
class NewCompanyDialog : public QDialog {
public:
    explicit NewCompanyDialog(Dialogs& dialogs, QWidget* parent = nullptr);

    // The company made; valid after the window was accepted.
    Company created() const { return created_; }

    QLineEdit* nameBox() const { return name_; }
    QLineEdit* folderBox() const { return folder_; }
    QRadioButton* sqliteButton() const { return sqlite_; }
    QRadioButton* serverButton() const { return server_; }
    QLineEdit* fileBox() const { return file_; }
    QLineEdit* hostBox() const { return host_; }
    QSpinBox* portBox() const { return port_; }
    QLineEdit* databaseBox() const { return database_; }
    QLineEdit* userBox() const { return user_; }
    QLineEdit* passwordBox() const { return password_; }
    QPushButton* createButton() const { return create_; }

    NewCompany typed() const;

private:
    void create();
    void showEngine();

    Dialogs& dialogs_;
    Company created_;
    bool folderTyped_ = false;
    QLineEdit* name_;
    QLineEdit* folder_;
    QRadioButton* sqlite_;
    QRadioButton* server_;
    QFormLayout* form_;
    QLineEdit* file_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* create_;
};

} // namespace qv
