/*
 * Stores the login's operator and company texts once per run and refuses any second call.
 */
#include "core/logincontext.h"

#include <stdexcept>

namespace qv {

void LoginContext::SetLoginContext(const QString& operatorId, const QString& operatorName,
                                   const QString& inputMethodName, const QString& companyName,
                                   const QString& companyAddressTel, const QString& companyTaxNo,
                                   const QString& companyBankAccount) {
    if (set_)
        throw std::logic_error("LoginContext is set once per run");
    operatorId_ = operatorId;
    operatorName_ = operatorName;
    inputMethodName_ = inputMethodName;
    companyName_ = companyName;
    companyAddressTel_ = companyAddressTel;
    companyTaxNo_ = companyTaxNo;
    companyBankAccount_ = companyBankAccount;
    // set_ is raised only after every field is copied, so isSet() being true means all seven
    // values belong to the same login.
    set_ = true;
}

} // namespace qv
