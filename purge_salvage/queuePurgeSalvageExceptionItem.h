#pragma once

#include "bcpException.h"
#include "queuePurgeSalvageItem.h"

// A message that carries a failure: the end of a run that a failure ended, or the
// question about a file that failed.
class queuePurgeSalvageExceptionItem : public queuePurgeSalvageItem {
public:
    queuePurgeSalvageExceptionItem(int type, const bcpException& exception, std::string text);

    bcpException getException() const { return m_exception; }

private:
    bcpException m_exception;
};
