/*
 * Builds the frameless login dialog and passes the operator's input to a LoginController and, when
 * one is given, to a CompanyChoice. The constructor lays out an optional company row and the code,
 * password and input method fields, fills in the last operator's code, then calls
 * controller_.start(). confirm() hands the three texts to the controller and turns its Outcome
 * into accept, reject or focus on one box. The company combo and buttons close the window with
 * kCompanyChosen only when the CompanyChoice agrees.
 */
#include "security/ui/loginwindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv {

namespace {

// The picture at the top: the product name on a blue band.
class LoginBanner : public QWidget {
public:
    // The fixed 96-pixel height is what paintEvent's text offsets are measured against.
    explicit LoginBanner(QWidget* parent) : QWidget(parent) { setFixedHeight(96); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, width(), height());
        band.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
        band.setColorAt(1, QColor(0x3b, 0x86, 0xc6));
        p.fillRect(rect(), band);
        QFont title = font();
        title.setPointSize(22);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::white);
        // The rect is shrunk by 12 at the top and 36 at the bottom, so on the 96-pixel band the
        // title fills rows 12 to 60.
        p.drawText(rect().adjusted(28, 12, -20, -36), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Quorvel进销存"));
        QFont small = font();
        small.setPointSize(10);
        p.setFont(small);
        p.setPen(QColor(0xdd, 0xea, 0xf7));
        // The subtitle's rect covers rows 56 to 86, under the title.
        p.drawText(rect().adjusted(30, 56, -20, -10), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("进销存管理 · 支持单机、网络"));
    }
};

} // namespace

LoginWindow::LoginWindow(LoginController& controller, const QStringList& inputMethods, QWidget* parent,
                         CompanyChoice* companies)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), controller_(controller), companies_(companies) {
    setWindowTitle(QStringLiteral("登录窗口(系统初始操作员是0001,密码是空)"));
    setObjectName("LoginWindow");

    user_ = new QLineEdit(this);
    user_->setObjectName("user");
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    inputMethod_ = new QComboBox(this);
    inputMethod_->setObjectName("inputMethod");
    inputMethod_->addItems(inputMethods);
    // With an empty list no item is chosen, and confirm passes an empty input method text.
    inputMethod_->setCurrentIndex(0);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    auto addRow = [form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    // The company row is added first so it sits at the top; company_ and its buttons exist only
    // when companies_ is non-null.
    if (companies_)
        addCompanyRow(form);
    addRow(QStringLiteral("用    户"), user_);
    addRow(QStringLiteral("密    码"), password_);
    addRow(QStringLiteral("输 入 法"), inputMethod_);

    confirm_ = new QPushButton(QStringLiteral("确认"), this);
    // As the default button, Enter in the password or input method box clicks it. Enter in the
    // code box is caught earlier by eventFilter.
    confirm_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    // Not auto-default, so Enter still confirms while 取消 has focus.
    cancel_->setAutoDefault(false);
    for (QPushButton* b : {confirm_, cancel_})
        b->setMinimumWidth(88);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(cancel_);

    auto* hint = new QLabel(QStringLiteral("友情提示： 管理帐务 切记集中精力"), this);
    hint->setStyleSheet("color: #b03a2e;");
    auto* initial = new QLabel(QStringLiteral("系统初始操作员是0001，初始密码是空"), this);
    initial->setStyleSheet("color: #666666;");

    auto* body = new QVBoxLayout;
    body->setContentsMargins(36, 20, 36, 18);
    body->setSpacing(12);
    body->addLayout(form);
    body->addLayout(buttons);
    body->addSpacing(4);
    body->addWidget(hint);
    body->addWidget(initial);

    auto* layout = new QVBoxLayout(this);
    // The one-pixel margin leaves room for the edge that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(new LoginBanner(this));
    layout->addLayout(body);
    setFixedWidth(440);

    // company_ is set only by addCompanyRow, so the company controls come before the code box in
    // the tab chain only when companies were given.
    if (company_) {
        setTabOrder(company_, newCompany_);
        setTabOrder(newCompany_, openCompany_);
        setTabOrder(openCompany_, user_);
    }
    setTabOrder(user_, password_);
    setTabOrder(password_, inputMethod_);
    setTabOrder(inputMethod_, confirm_);
    setTabOrder(confirm_, cancel_);

    user_->installEventFilter(this);
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The last operator's code is filled in here; showEvent then gives focus to the password box.
    user_->setText(controller_.lastUserId());
    controller_.start();
}

void LoginWindow::addCompanyRow(QFormLayout* form) {
    company_ = new QComboBox(this);
    company_->setObjectName("company");
    // The combo's row order must match current() and choose(), since indices pass between them
    // unchanged.
    company_->addItems(companies_->names());
    company_->setCurrentIndex(companies_->current());
    newCompany_ = new QPushButton(QStringLiteral("新建帐套…"), this);
    newCompany_->setObjectName("newCompany");
    openCompany_ = new QPushButton(QStringLiteral("打开帐套…"), this);
    openCompany_->setObjectName("openCompany");
    for (QPushButton* b : {newCompany_, openCompany_})
        b->setAutoDefault(false);

    auto* label = new QLabel(QStringLiteral("帐    套"));
    label->setBuddy(company_);
    form->addRow(label, company_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(newCompany_);
    buttons->addWidget(openCompany_);
    buttons->addStretch();
    form->addRow(QString(), buttons);

    // activated fires only on a user's pick, so the reset in companyChosen cannot call this
    // handler again.
    connect(company_, &QComboBox::activated, this, [this](int index) { companyChosen(index); });
    connect(newCompany_, &QPushButton::clicked, this, [this] {
        // kCompanyChosen (2) differs from Rejected (0) and Accepted (1), so exec()'s caller can
        // tell that it should reopen rather than log in.
        if (companies_->createNew(this))
            done(kCompanyChosen);
    });
    connect(openCompany_, &QPushButton::clicked, this, [this] {
        if (companies_->openFolder(this))
            done(kCompanyChosen);
    });
}

void LoginWindow::companyChosen(int index) {
    // Picking the company that is already open does nothing.
    if (index == companies_->current())
        return;
    if (companies_->choose(index, this)) {
        done(kCompanyChosen);
        return;
    }
    // When the choice is refused, the combo goes back to the open company; for example, a refused
    // pick of row 1 returns it to row 0. The blocker keeps the reset from emitting signals.
    const QSignalBlocker quiet(company_);
    company_->setCurrentIndex(companies_->current());
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // With the last operator's code filled in, the password is what is left to type.
    if (user_->text().isEmpty())
        user_->setFocus();
    else
        password_->setFocus();
}

void LoginWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Without a title bar the window needs an edge of its own.
    QPainter p(this);
    p.setPen(QColor(0x1f, 0x4e, 0x8c));
    // The -1 adjustment keeps the right and bottom lines inside rect(), so they are drawn.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the code box goes on to the password instead of spending an
    // attempt on an empty password.
    if (watched == user_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            password_->setFocus();
            // Returning true consumes the key, so neither the default button nor the dialog sees
            // it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::confirm() {
    // The controller decides and the window only acts on the result. Accepted and Refused end
    // exec(). The two Wrong outcomes keep the dialog open with the faulty box's text selected for
    // retyping.
    switch (controller_.confirm(user_->text(), password_->text(), inputMethod_->currentText())) {
    case LoginController::Outcome::Accepted:
        accept();
        break;
    case LoginController::Outcome::Refused:
        reject();
        break;
    case LoginController::Outcome::WrongCode:
        user_->setFocus();
        user_->selectAll();
        break;
    case LoginController::Outcome::WrongPassword:
        password_->setFocus();
        password_->selectAll();
        break;
    }
}

} // namespace qv
