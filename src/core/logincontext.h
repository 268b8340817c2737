#pragma once

#include <QString>

namespace qv {

// Who is working and for which company; set once after the login and
// read-only afterwards. A new operator needs a new start of the program.
class LoginContext {
public:
    // Throws std::logic_error when called a second time.
    void SetLoginContext(const QString& operatorId, const QString& operatorName,
                         const QString& inputMethodName, const QString& companyName,
                         const QString& companyAddressTel, const QString& companyTaxNo,
                         const QString& companyBankAccount);

    bool isSet() const { return set_; }
    const QString& OperatorId() const { return operatorId_; }
    const QString& OperatorName() const { return operatorName_; }
    const QString& InputMethodName() const { return inputMethodName_; }
    const QString& CompanyName() const { return companyName_; }
    const QString& CompanyAddressTel() const { return companyAddressTel_; }
    const QString& CompanyTaxNo() const { return companyTaxNo_; }
    const QString& CompanyBankAccount() const { return companyBankAccount_; }

private:
    bool set_ = false;
    QString operatorId_, operatorName_, inputMethodName_;
    QString companyName_, companyAddressTel_, companyTaxNo_, companyBankAccount_;
};

} // namespace qv
