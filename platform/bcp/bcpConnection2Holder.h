#pragma once

#include "bcpConnection2.h"
#include "bcpException.h"

#include <string>
#include <utility>

namespace BCP {

// Reaches a connection it does not own: file-system handles made without a
// connection are given one later through this base.
class bcpConnection2Holder {
public:
    TVC_EXCEPTION;

    explicit bcpConnection2Holder(bcpConnection2* connection = nullptr) : m_pbcpConnection2(connection) {}
    virtual ~bcpConnection2Holder() = default;
    bcpConnection2Holder(const bcpConnection2Holder&) = default;
    bcpConnection2Holder& operator=(const bcpConnection2Holder&) = default;

    void setbcpConnection2(bcpConnection2* connection) { m_pbcpConnection2 = connection; }
    bool isbcpConnection2Attached() const { return m_pbcpConnection2 != nullptr; }
    // Throws code -777 when no connection was given.
    bcpConnection2* getbcpConnection2() const {
        if (m_pbcpConnection2 == nullptr)
            throw Exception("Assertion: this->m_pbcpConnection2 != __null", bcpException::AssertionCode, __FILE__,
                            __LINE__, "bcpConnection2Holder");
        return m_pbcpConnection2;
    }

private:
    bcpConnection2* m_pbcpConnection2;
};

} // namespace BCP
