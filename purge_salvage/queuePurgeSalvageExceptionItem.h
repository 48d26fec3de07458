#pragma once

#include "bcpException.h"
#include "queuePurgeSalvageItem.h"

// An end message that reports the failure which ended the run.
class queuePurgeSalvageExceptionItem : public queuePurgeSalvageItem {
public:
    queuePurgeSalvageExceptionItem(int type, const bcpException& exception, std::string text);

    bcpException getException() const { return m_exception; }

private:
    bcpException m_exception;
};
