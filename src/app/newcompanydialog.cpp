/*
 * Builds the new-company form: name, folder, database kind, then either a file row or server rows.
 * The folder follows the name until the operator types or browses one. showEngine hides the rows
 * of the kind not chosen. On 建立, create reads typed() and calls createCompany under a wait cursor.
 * It accepts only when the returned refusal is empty; otherwise it shows the refusal and the
 * window stays open.
 */
#include "app/newcompanydialog.h"

#include "core/programfolder.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* objectName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// The buddy lets the caption's shortcut focus the field. When a row layout is given, that layout
// (field plus browse button) goes into the form instead of the bare field.
void addRow(QFormLayout* form, const QString& caption, QWidget* field, QLayout* row = nullptr) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    if (row)
        form->addRow(label, row);
    else
        form->addRow(label, field);
}

// Name, folder, database kind, then the file of a SQLite company.
constexpr int kFileRow = 3;

// Example: name " Shop A " gives userDataFolder() + "/帐套/Shop A".
QString defaultFolderFor(const QString& name) {
    return userDataFolder() + QStringLiteral("/帐套/") + name.trimmed();
}

} // namespace

NewCompanyDialog::NewCompanyDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("新建帐套"));
    setObjectName("NewCompanyDialog");

    name_ = lineEdit(this, "name");
    folder_ = lineEdit(this, "folder");
    auto* browseFolder = new QPushButton(QStringLiteral("浏览…"), this);
    // Enter in a field then presses the default 建立 button, not a browse button.
    browseFolder->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_);
    folderRow->addWidget(browseFolder);

    sqlite_ = new QRadioButton(QStringLiteral("单机（SQLite 数据库文件）"), this);
    sqlite_->setObjectName("sqlite");
    server_ = new QRadioButton(QStringLiteral("网络（PostgreSQL 服务器）"), this);
    server_->setObjectName("server");
    sqlite_->setChecked(true);

    file_ = lineEdit(this, "file");
    file_->setText(QStringLiteral("ZoDAVAvo.MDb"));
    file_->setToolTip(QStringLiteral("相对路径指帐套文件夹中的文件；文件不存在时建立新数据库"));
    auto* browseFile = new QPushButton(QStringLiteral("浏览…"), this);
    browseFile->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browseFile);

    host_ = lineEdit(this, "host");
    host_->setText(QStringLiteral("127.0.0.1"));
    port_ = new QSpinBox(this);
    port_->setObjectName("port");
    // 5432 is PostgreSQL's usual port.
    port_->setRange(1, 65535);
    port_->setValue(5432);
    database_ = lineEdit(this, "database");
    user_ = lineEdit(this, "user");
    password_ = lineEdit(this, "password");
    password_->setEchoMode(QLineEdit::Password);

    // One form, so both kinds of database line up with the name and folder.
    form_ = new QFormLayout;
    addRow(form_, QStringLiteral("帐套名称"), name_);
    addRow(form_, QStringLiteral("帐套文件夹"), folder_, folderRow);
    auto* engines = new QHBoxLayout;
    engines->addWidget(sqlite_);
    engines->addWidget(server_);
    engines->addStretch();
    form_->addRow(QStringLiteral("数据库"), engines);
    addRow(form_, QStringLiteral("数据库文件"), file_, fileRow);
    addRow(form_, QStringLiteral("服务器"), host_);
    addRow(form_, QStringLiteral("端口"), port_);
    addRow(form_, QStringLiteral("数据库名"), database_);
    addRow(form_, QStringLiteral("用户名"), user_);
    addRow(form_, QStringLiteral("密码"), password_);

    create_ = new QPushButton(QStringLiteral("建立"), this);
    create_->setObjectName("create");
    create_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(create_);
    buttons->addWidget(cancel);

    auto* hint = new QLabel(QStringLiteral("建立前先连接数据库试一试；连接不上时不保存。"
                                           "服务器上的数据库须已建好，空数据库会建好本系统的表。"),
                            this);
    hint->setWordWrap(true);
    hint->setStyleSheet("color: #666666;");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // textEdited fires only on the operator's edits, not on setText, so filling the folder here
    // does not mark it as typed.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& name) {
        if (!folderTyped_)
            folder_->setText(QDir::toNativeSeparators(defaultFolderFor(name)));
    });
    // Once set, folderTyped_ is never cleared, so later name edits leave the folder alone.
    connect(folder_, &QLineEdit::textEdited, this, [this] { folderTyped_ = true; });
    connect(browseFolder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择帐套文件夹"));
        if (!folder.isEmpty()) {
            folder_->setText(QDir::toNativeSeparators(folder));
            folderTyped_ = true;
        }
    });
    connect(browseFile, &QPushButton::clicked, this, [this] {
        // DontConfirmOverwrite: picking an existing file is accepted without an overwrite
        // question.
        const QString file =
            QFileDialog::getSaveFileName(this, QStringLiteral("选择数据库文件"), folder_->text(), QString(),
                                         nullptr, QFileDialog::DontConfirmOverwrite);
        if (!file.isEmpty())
            file_->setText(QDir::toNativeSeparators(file));
    });
    connect(sqlite_, &QRadioButton::toggled, this, [this] { showEngine(); });
    connect(create_, &QPushButton::clicked, this, [this] { create(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires only on changes, so this first call hides the server rows while SQLite starts
    // checked.
    showEngine();
}

void NewCompanyDialog::showEngine() {
    const bool file = sqlite_->isChecked();
    // The file row is hidden by index: name 0, folder 1, engine 2, file 3. A row added above it
    // must change kFileRow. The server rows are hidden by widget.
    form_->setRowVisible(kFileRow, file);
    for (QWidget* field : std::initializer_list<QWidget*>{host_, port_, database_, user_, password_})
        form_->setRowVisible(field, !file);
    adjustSize();
}

NewCompany NewCompanyDialog::typed() const {
    NewCompany company;
    company.name = name_->text().trimmed();
    // Stored paths use '/', e.g. "C:\Data\Shop" becomes "C:/Data/Shop".
    company.folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    if (sqlite_->isChecked()) {
        company.link.engine = DataLink::Engine::Sqlite;
        company.link.databasePath = QDir::fromNativeSeparators(file_->text().trimmed());
    } else {
        company.link.engine = DataLink::Engine::Postgres;
        company.link.host = host_->text().trimmed();
        company.link.port = port_->value();
        company.link.databaseName = database_->text().trimmed();
        company.link.userName = user_->text().trimmed();
        // The password is not trimmed, so its leading and trailing spaces are kept.
        company.link.password = password_->text();
    }
    return company;
}

void NewCompanyDialog::create() {
    const NewCompany company = typed();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const QString refusal = createCompany(company);
    QApplication::restoreOverrideCursor();
    if (!refusal.isEmpty()) {
        dialogs_.ShowWarning(refusal);
        return;
    }
    // created_ is set only after createCompany returned no refusal.
    created_ = {company.name, company.folder};
    accept();
}

} // namespace qv
